// A file allocation table in memory: the entries of 12, 16 or 28 bits as the volume packs
// them, read and changed without ever touching the bits FAT32 keeps for itself.
#pragma once

#include <cstdint>
#include <vector>

#include "fat/layout.h"

namespace fat {

class FatTable {
 public:
  FatTable() = default;
  FatTable(FatType type, std::vector<uint8_t> bytes) : type_(type), bytes_(std::move(bytes)) {}

  uint32_t get(uint32_t cluster) const;
  void set(uint32_t cluster, uint32_t value);
  // Whether an entry ends a chain, or marks a bad cluster.
  bool endOfChain(uint32_t value) const { return value >= endMin(); }
  bool bad(uint32_t value) const { return value == endMin() - 1; }
  uint32_t endMark() const { return endMin() | 7; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  uint32_t endMin() const {
    return type_ == FatType::Fat12 ? 0xFF8 : type_ == FatType::Fat16 ? 0xFFF8 : 0x0FFFFFF8;
  }
  FatType type_ = FatType::Fat12;
  std::vector<uint8_t> bytes_;
};

}  // namespace fat
