// Where a FAT volume lies in a disk image and how it is laid out: its boot sector, found at
// the image's start or through the partition table of a disk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fat/block_device.h"

namespace fat {

enum class FatType { Fat12, Fat16, Fat32 };

struct Layout {
  uint64_t firstSector = 0;  // the volume's first 512-byte sector in the image
  uint32_t bytesPerSector = 512;
  uint32_t sectorsPerCluster = 1;
  uint32_t reservedSectors = 1;
  uint32_t fatCount = 2;
  uint32_t sectorsPerFat = 0;
  uint32_t rootEntries = 0;   // FAT12 and FAT16: the fixed root directory's slots
  uint32_t rootCluster = 0;   // FAT32: the root directory's first cluster
  uint32_t fsInfoSector = 0;  // FAT32: the free-count sector, 0 when there is none
  uint32_t totalSectors = 0;
  uint32_t clusterCount = 0;  // data clusters, numbered from 2
  FatType type = FatType::Fat12;
  // Why the volume may be read but never written: a FAT too small for its clusters (which
  // are then counted as far as the FAT reaches), or a volume that runs past the image.
  std::string damage;

  uint32_t deviceSectorsPer() const { return bytesPerSector / kSectorSize; }
  uint32_t clusterBytes() const { return bytesPerSector * sectorsPerCluster; }
  uint32_t rootSectors() const { return (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector; }
  uint32_t fatStart(uint32_t copy) const { return reservedSectors + copy * sectorsPerFat; }
  uint32_t rootStart() const { return fatStart(fatCount); }
  uint32_t dataStart() const { return rootStart() + rootSectors(); }
  // The volume sector where a cluster's data begins.
  uint32_t clusterStart(uint32_t cluster) const {
    return dataStart() + (cluster - 2) * sectorsPerCluster;
  }
  bool validCluster(uint32_t cluster) const { return cluster >= 2 && cluster < clusterCount + 2; }
};

// The layout a boot sector describes, or why it is none: no boot sector, or values that
// describe no volume.
std::optional<Layout> parseBootSector(std::span<const uint8_t, kSectorSize> sector,
                                      std::string& error);

// The volume in the image: with `partition` 0 the image itself when it starts with a boot
// sector, else the first FAT partition of its partition table; 1 to 4, that table entry.
// The volume must lie wholly inside the image.
std::optional<Layout> locateVolume(BlockDevice& device, int partition, std::string& error);

}  // namespace fat
