// A FAT volume in a disk image, read as it stands now: its layout, its first FAT and its
// root directory. The files DOS lists there, their contents, and the check that the image's
// chains are sound enough to write into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fat/block_device.h"
#include "fat/directory.h"
#include "fat/fat_table.h"
#include "fat/layout.h"

namespace fat {

struct FileInfo {
  std::string name;  // NAME.EXT, upper case
  uint32_t size = 0;
  uint8_t attributes = 0;
};

class Volume {
 public:
  // The volume `partition` names (see locateVolume), or why there is none.
  static std::optional<Volume> read(BlockDevice& device, int partition, std::string& error);

  const Layout& layout() const { return layout_; }
  BlockDevice& device() { return *device_; }
  const FatTable& fat() const { return fat_; }
  // The root directory's slots, and the volume sector each of its sectors is.
  std::vector<uint8_t>& root() { return root_; }
  const std::vector<uint32_t>& rootSectors() const { return rootSectors_; }
  uint32_t slotsPerSector() const { return layout_.bytesPerSector / kEntrySize; }
  // The slot count that readers look at: up to the first never-used slot.
  uint32_t usedSlots() const;

  // The ordinary files of the root directory whose names DOS can ask for, in directory order
  // (the first of two with one name only).
  std::vector<FileInfo> rootFiles() const;
  // The slot of the first entry by that name that is no long-name slot or volume label.
  std::optional<uint32_t> findSlot(const ShortName& name) const;
  Entry entryAt(uint32_t slot) const;
  // The file's bytes; nothing when its chain is shorter than its size or cannot be read.
  std::optional<std::vector<uint8_t>> readFile(const Entry& entry);
  // The clusters of a chain, in order; nothing when it leaves the volume, loops or runs into
  // a free cluster.
  std::optional<std::vector<uint32_t>> chain(uint32_t first) const;

  // Empty when the image may be written; else what is wrong with it: the layout's damage, a
  // chain that is cross-linked, loops, leaves the volume or runs into a free cluster, or a
  // FAT entry that points outside the volume. Subdirectories are walked too.
  std::string check();

  // Volume sectors through the device.
  bool readSectors(uint32_t sector, uint32_t count, uint8_t* bytes);
  bool writeSectors(uint32_t sector, uint32_t count, const uint8_t* bytes);

 private:
  Volume(BlockDevice& device, Layout layout) : device_(&device), layout_(std::move(layout)) {}
  bool readRoot();
  std::optional<std::vector<uint8_t>> readChain(const std::vector<uint32_t>& clusters);

  BlockDevice* device_;
  Layout layout_;
  FatTable fat_;
  std::vector<uint8_t> root_;
  std::vector<uint32_t> rootSectors_;
};

}  // namespace fat
