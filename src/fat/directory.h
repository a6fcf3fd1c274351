// Directory entries: the 32-byte slots of a directory, their 8.3 names and the long-name
// slots (VFAT) that may stand before a file's own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fat {

constexpr uint32_t kEntrySize = 32;

namespace attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
constexpr uint8_t kLongName = 0x0F;
}  // namespace attr

// The first byte of a slot: never used since (the end of the directory), or a deleted entry.
constexpr uint8_t kEndSlot = 0x00;
constexpr uint8_t kDeletedSlot = 0xE5;

// A DOS file name: a base of 1-8 characters, then a '.' and an extension of 0-3; each
// character a letter, a digit, a byte from 0x80 or one of these.
constexpr size_t kDosBaseLength = 8;
constexpr size_t kDosExtensionLength = 3;
constexpr const char* kDosNamePunctuation = "!#$%&'()-@^_`{}~";

// Whether `name` is a file name DOS would take: a base of 1-8 and an extension of 0-3
// characters DOS allows, no path, no second '.'.
bool isValidDosName(const std::string& name);

using ShortName = std::array<char, 11>;

// A DOS name (NAME.EXT, already checked) in the 11-character form of an entry, upper case.
ShortName shortNameOf(const std::string& dosName);

// One slot's fields, read from and written into its 32 bytes.
struct Entry {
  ShortName name{};
  uint8_t attributes = 0;
  uint32_t firstCluster = 0;
  uint32_t size = 0;

  static Entry read(std::span<const uint8_t, kEntrySize> slot);
  // Whether the slot is in use: neither free nor deleted.
  static bool used(std::span<const uint8_t, kEntrySize> slot) {
    return slot[0] != kEndSlot && slot[0] != kDeletedSlot;
  }
  bool longName() const { return (attributes & 0x3F) == attr::kLongName; }
  bool volumeLabel() const { return !longName() && (attributes & attr::kVolume) != 0; }
  bool directory() const { return !longName() && (attributes & attr::kDirectory) != 0; }
  // A file DOS lists to a program that asks for ordinary files.
  bool ordinaryFile() const {
    return !longName() &&
           (attributes & (attr::kVolume | attr::kDirectory | attr::kHidden | attr::kSystem)) == 0;
  }
  bool dotEntry() const { return name[0] == '.'; }
  // NAME.EXT as DOS shows it.
  std::string dosName() const;
};

// The checksum of a short name that each of its long-name slots carries.
uint8_t longNameChecksum(const ShortName& name);

// A DOS date and time of day, as entries keep them.
struct Stamp {
  uint16_t date = 0;
  uint16_t time = 0;
};
Stamp stampNow();

// A slot filled for a new file, or an old one's slot given the new contents: the cluster,
// the size and the time of writing change; the name, its case bits, the attributes and the
// creation time stay.
void fillNewEntry(std::span<uint8_t, kEntrySize> slot, const ShortName& name, uint32_t cluster,
                  uint32_t size, Stamp now);
void updateEntry(std::span<uint8_t, kEntrySize> slot, uint32_t cluster, uint32_t size, Stamp now);

}  // namespace fat
