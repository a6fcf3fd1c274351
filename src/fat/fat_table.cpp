/*
 * Reads and writes single FAT entries in the raw little-endian bytes of the table, for three entry
 * widths. get and set compute the same byte offset and test it against the table's end first. An
 * index past the end reads as 0, like a free cluster, and a write there is dropped.
 */
#include "fat/fat_table.h"

namespace fat {

uint32_t FatTable::get(uint32_t cluster) const {
  switch (type_) {
    case FatType::Fat12: {
      // Two entries share three bytes: cluster 2 starts at byte 3 and cluster 3 at byte 4, whose
      // low half still belongs to cluster 2. An odd cluster therefore takes the upper 12 bits of
      // its pair.
      const size_t at = cluster + cluster / 2;
      if (at + 1 >= bytes_.size()) return 0;
      const uint32_t pair = bytes_[at] | static_cast<uint32_t>(bytes_[at + 1]) << 8;
      return cluster & 1 ? pair >> 4 : pair & 0xFFF;
    }
    case FatType::Fat16: {
      const size_t at = size_t{cluster} * 2;
      if (at + 1 >= bytes_.size()) return 0;
      return bytes_[at] | static_cast<uint32_t>(bytes_[at + 1]) << 8;
    }
    case FatType::Fat32: {
      const size_t at = size_t{cluster} * 4;
      if (at + 3 >= bytes_.size()) return 0;
      uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[at + static_cast<size_t>(i)];
      return v & 0x0FFFFFFF;
    }
  }
  return 0;
}

void FatTable::set(uint32_t cluster, uint32_t value) {
  switch (type_) {
    case FatType::Fat12: {
      const size_t at = cluster + cluster / 2;
      if (at + 1 >= bytes_.size()) return;
      value &= 0xFFF;
      if (cluster & 1) {
        // The low half of this byte is the neighbour's and must stay: set(3, 0xABC) puts C into
        // the high half of byte 4 and 0xAB into byte 5.
        bytes_[at] = static_cast<uint8_t>((bytes_[at] & 0x0F) | (value << 4 & 0xF0));
        bytes_[at + 1] = static_cast<uint8_t>(value >> 4);
      } else {
        bytes_[at] = static_cast<uint8_t>(value);
        bytes_[at + 1] = static_cast<uint8_t>((bytes_[at + 1] & 0xF0) | (value >> 8 & 0x0F));
      }
      return;
    }
    case FatType::Fat16: {
      const size_t at = size_t{cluster} * 2;
      if (at + 1 >= bytes_.size()) return;
      bytes_[at] = static_cast<uint8_t>(value);
      bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
      return;
    }
    case FatType::Fat32: {
      const size_t at = size_t{cluster} * 4;
      if (at + 3 >= bytes_.size()) return;
      // The top four bits are reserved: kept as they are.
      value = (value & 0x0FFFFFFF) | (static_cast<uint32_t>(bytes_[at + 3] & 0xF0) << 24);
      for (size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
      return;
    }
  }
}

}  // namespace fat
