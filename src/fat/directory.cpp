/*
 * Converts between the 32-byte slots of a directory and the names, clusters, sizes and stamps the
 * program works with. A dotted name goes through isValidDosName and then shortNameOf into eleven
 * padded characters; Entry::dosName leads back. A new file's slot goes through fillNewEntry, which
 * leaves the fields it shares with an overwrite to updateEntry. Both change only the caller's
 * bytes, so storing them is up to the caller.
 */
#include "fat/directory.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace fat {

namespace {

uint32_t le16(std::span<const uint8_t> b, size_t at) {
  return b[at] | static_cast<uint32_t>(b[at + 1]) << 8;
}
void put16(std::span<uint8_t> b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The number is split in two: 0x00012345 puts 0x0001 at offset 20 and 0x2345 at 26. Entry::read
// joins the halves again.
void putCluster(std::span<uint8_t, kEntrySize> slot, uint32_t cluster) {
  put16(slot, 20, cluster >> 16);
  put16(slot, 26, cluster & 0xFFFF);
}

bool dosNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if (std::isalnum(c)) return true;
  // strchr also finds the terminator of its string, so a NUL has to be refused first.
  return c != '\0' && std::strchr(kDosNamePunctuation, c) != nullptr;
}

}  // namespace

bool isValidDosName(const std::string& name) {
  const auto dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > kDosBaseLength || ext.size() > kDosExtensionLength)
    return false;
  if (ext.find('.') != std::string::npos) return false;
  auto valid = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return dosNameChar(c); });
  };
  return valid(base) && valid(ext);
}

// Blanks fill what base and extension leave free, so "readme.txt" gives README, two blanks, TXT.
// Names in this form can be compared whole, as Volume::findSlot does.
ShortName shortNameOf(const std::string& dosName) {
  ShortName n;
  n.fill(' ');
  const auto dot = dosName.find('.');
  const std::string base = dosName.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : dosName.substr(dot + 1);
  for (size_t i = 0; i < base.size() && i < 8; ++i)
    n[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(base[i])));
  for (size_t i = 0; i < ext.size() && i < 3; ++i)
    n[8 + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i])));
  // A name whose first byte is E5h is kept as 05h, since E5h marks a deleted entry.
  if (static_cast<uint8_t>(n[0]) == kDeletedSlot) n[0] = 0x05;
  return n;
}

Entry Entry::read(std::span<const uint8_t, kEntrySize> slot) {
  Entry e;
  std::memcpy(e.name.data(), slot.data(), e.name.size());
  e.attributes = slot[11];
  e.firstCluster = le16(slot, 26) | le16(slot, 20) << 16;
  e.size = le16(slot, 28) | le16(slot, 30) << 16;
  return e;
}

std::string Entry::dosName() const {
  std::string base(name.data(), 8), ext(name.data() + 8, 3);
  if (static_cast<uint8_t>(base[0]) == 0x05) base[0] = static_cast<char>(kDeletedSlot);
  // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // field is erased.
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

uint8_t longNameChecksum(const ShortName& name) {
  uint8_t sum = 0;
  // The sum is rotated right by one bit before each addition, so 0x01 becomes 0x80, and it wraps
  // at 256.
  for (char c : name)
    sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<uint8_t>(c));
  return sum;
}

Stamp stampNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // Years count from 1980, so an earlier one has no encoding. 15 March 2024 gives 44 << 9 | 3 << 5
  // | 15 = 0x586F.
  if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) return {0x21, 0};  // 1980-01-01
  return {
      static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday),
      static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2)};
}

void fillNewEntry(std::span<uint8_t, kEntrySize> slot, const ShortName& name, uint32_t cluster,
                  uint32_t size, Stamp now) {
  // Zeroing comes first so that nothing of an entry that held the slot before survives in the
  // fields not set below.
  std::memset(slot.data(), 0, slot.size());
  std::memcpy(slot.data(), name.data(), name.size());
  slot[11] = attr::kArchive;
  put16(slot, 14, now.time);  // created
  put16(slot, 16, now.date);
  updateEntry(slot, cluster, size, now);
}

void updateEntry(std::span<uint8_t, kEntrySize> slot, uint32_t cluster, uint32_t size, Stamp now) {
  slot[11] |= attr::kArchive;
  put16(slot, 18, now.date);  // last access
  putCluster(slot, cluster);
  put16(slot, 22, now.time);  // written
  put16(slot, 24, now.date);
  put16(slot, 28, size & 0xFFFF);
  put16(slot, 30, size >> 16);
}

}  // namespace fat
