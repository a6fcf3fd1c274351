#include "fat/layout.h"

#include <array>

namespace fat {

namespace {

uint32_t le16(std::span<const uint8_t> b, size_t at) {
  return b[at] | static_cast<uint32_t>(b[at + 1]) << 8;
}
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}
bool powerOfTwo(uint32_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// Below this many clusters a FAT of 12 bits, below the second one of 16 bits.
constexpr uint32_t kFat12Clusters = 4085;
constexpr uint32_t kFat16Clusters = 65525;
constexpr uint32_t kFat32Clusters = 0x0FFFFFF5;

// The partition types that hold FAT volumes: 12 and 16 bits, large FAT16, FAT32 (CHS and
// LBA), each also hidden (+0x10).
bool fatPartitionType(uint8_t type) {
  switch (type & 0xEF) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// The fields of a BIOS parameter block, unchecked.
Layout readFields(std::span<const uint8_t, kSectorSize> b, uint32_t& fat16Size) {
  Layout l;
  l.bytesPerSector = le16(b, 11);
  l.sectorsPerCluster = b[13];
  l.reservedSectors = le16(b, 14);
  l.fatCount = b[16];
  l.rootEntries = le16(b, 17);
  l.totalSectors = le16(b, 19) != 0 ? le16(b, 19) : le32(b, 32);
  fat16Size = le16(b, 22);
  l.sectorsPerFat = fat16Size != 0 ? fat16Size : le32(b, 36);
  return l;
}

bool plausible(const Layout& l) {
  return l.bytesPerSector >= 512 && l.bytesPerSector <= 4096 && powerOfTwo(l.bytesPerSector) &&
         powerOfTwo(l.sectorsPerCluster) && l.reservedSectors != 0 && l.fatCount != 0 &&
         l.totalSectors != 0 && l.sectorsPerFat != 0;
}

// Every cluster, and the two reserved entries, must have its entry in the FAT; where they do
// not, the clusters are counted as far as the FAT reaches and the volume is damaged.
bool fitClustersToFat(Layout& l) {
  const uint64_t entries = uint64_t{l.clusterCount} + 2;
  const uint64_t room = uint64_t{l.sectorsPerFat} * l.bytesPerSector;
  const bool fat12 = l.type == FatType::Fat12, fat16 = l.type == FatType::Fat16;
  const uint64_t fatBytes = fat12 ? (entries * 3 + 1) / 2 : fat16 ? entries * 2 : entries * 4;
  if (fatBytes <= room) return true;
  l.damage = "its FAT is too small for its clusters";
  const uint64_t fits = fat12 ? room * 2 / 3 : fat16 ? room / 2 : room / 4;
  l.clusterCount = static_cast<uint32_t>(fits > 2 ? fits - 2 : 0);
  return l.clusterCount != 0 && (l.type != FatType::Fat32 || l.validCluster(l.rootCluster));
}

}  // namespace

std::optional<Layout> parseBootSector(std::span<const uint8_t, kSectorSize> b, std::string& error) {
  error = "no FAT boot sector";
  if (b[0] != 0xEB && b[0] != 0xE9) return std::nullopt;
  uint32_t fat16Size = 0;
  Layout l = readFields(b, fat16Size);
  if (!plausible(l)) return std::nullopt;
  error = "the boot sector's layout does not fit the volume";
  // As Linux decides: a FAT size only in the 32-bit field makes FAT32.
  const bool fat32 = fat16Size == 0;
  if (fat32 && l.rootEntries != 0) return std::nullopt;
  const uint64_t metadata =
      uint64_t{l.reservedSectors} + uint64_t{l.fatCount} * l.sectorsPerFat + l.rootSectors();
  if (metadata >= l.totalSectors) return std::nullopt;
  const uint64_t clusters = (l.totalSectors - metadata) / l.sectorsPerCluster;
  if (clusters == 0 || clusters >= kFat32Clusters) return std::nullopt;
  l.clusterCount = static_cast<uint32_t>(clusters);
  if (fat32) {
    l.type = FatType::Fat32;
    l.rootCluster = le32(b, 44);
    const uint32_t info = le16(b, 48);
    l.fsInfoSector = info != 0 && info != 0xFFFF && info < l.reservedSectors ? info : 0;
    if (!l.validCluster(l.rootCluster)) return std::nullopt;
  } else {
    if (l.rootEntries == 0 || clusters >= kFat16Clusters) return std::nullopt;
    l.type = clusters < kFat12Clusters ? FatType::Fat12 : FatType::Fat16;
  }
  if (!fitClustersToFat(l)) return std::nullopt;
  error.clear();
  return l;
}

namespace {

// The volume of a partition table's entry: the named one (1 to 4), or the first FAT one.
std::optional<Layout> partitionVolume(BlockDevice& device,
                                      const std::array<uint8_t, kSectorSize>& table, int partition,
                                      std::string& error) {
  error = partition == 0 ? "no FAT partition in the partition table"
                         : "partition " + std::to_string(partition) + " holds no FAT volume";
  for (int entry = 0; entry < 4; ++entry) {
    if (partition != 0 && entry + 1 != partition) continue;
    const size_t at = 446 + 16 * static_cast<size_t>(entry);
    const uint8_t type = table[at + 4];
    const uint32_t start = le32(table, at + 8);
    if (type == 0 || start == 0) continue;
    if (type == 0xEE) {
      error = "a GPT disk: only MBR partition tables are read";
      return std::nullopt;
    }
    // The first FAT partition, unless one was named: that one, whatever its type says.
    if (partition == 0 && !fatPartitionType(type)) continue;
    std::array<uint8_t, kSectorSize> sector{};
    if (!device.read(start, 1, sector.data())) continue;
    std::string why;
    auto layout = parseBootSector(sector, why);
    if (layout) {
      layout->firstSector = start;
      return layout;
    }
    if (partition != 0) error = "partition " + std::to_string(partition) + ": " + why;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Layout> locateVolume(BlockDevice& device, int partition, std::string& error) {
  std::array<uint8_t, kSectorSize> sector{};
  if (!device.read(0, 1, sector.data())) {
    error = "the image is shorter than one sector";
    return std::nullopt;
  }
  std::optional<Layout> layout = parseBootSector(sector, error);
  if (layout && partition != 0) {
    error = "the image is one volume, with no partition table";
    return std::nullopt;
  }
  if (!layout) {
    if (sector[510] != 0x55 || sector[511] != 0xAA) {
      if (partition != 0) error = "the image has no partition table";
      return std::nullopt;
    }
    layout = partitionVolume(device, sector, partition, error);
    if (!layout) return std::nullopt;
  }
  const uint64_t end =
      layout->firstSector + uint64_t{layout->totalSectors} * layout->deviceSectorsPer();
  if (end > device.sectorCount() && layout->damage.empty())
    layout->damage = "the volume runs past the end of the image";
  error.clear();
  return layout;
}

}  // namespace fat
