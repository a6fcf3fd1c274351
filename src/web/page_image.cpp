/*
 * Serves sectors from one block of memory and saves a sector's old bytes before they are first
 * overwritten. The saved sectors both tell which chunks changed and undo the writes, so
 * changedChunks() must be asked before kept() or putBack() empties them.
 */
#include "web/page_image.h"

#include <cstring>

namespace web {

PageImage::PageImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

bool PageImage::read(uint64_t sector, uint32_t count, uint8_t* bytes) {
  if (!inside(sector, count)) return false;
  std::memcpy(bytes, bytes_.data() + sector * fat::kSectorSize, size_t{count} * fat::kSectorSize);
  return true;
}

bool PageImage::write(uint64_t sector, uint32_t count, const uint8_t* bytes) {
  if (!inside(sector, count)) return false;
  for (uint64_t s = sector; s < sector + count; ++s) {
    // A later write must not save again: it would store bytes already changed, and putBack() would
    // restore those.
    if (before_.count(s)) continue;
    auto& old = before_[s];
    std::memcpy(old.data(), bytes_.data() + s * fat::kSectorSize, fat::kSectorSize);
  }
  std::memcpy(bytes_.data() + sector * fat::kSectorSize, bytes, size_t{count} * fat::kSectorSize);
  return true;
}

std::vector<uint32_t> PageImage::changedChunks() const {
  // Many sectors share a chunk; the set names it once and sorts.
  std::set<uint32_t> chunks;
  for (const auto& [sector, old] : before_)
    chunks.insert(static_cast<uint32_t>(sector * fat::kSectorSize / kImageChunkSize));
  return {chunks.begin(), chunks.end()};
}

void PageImage::kept() {
  before_.clear();
}

void PageImage::putBack() {
  for (const auto& [sector, old] : before_)
    std::memcpy(bytes_.data() + sector * fat::kSectorSize, old.data(), fat::kSectorSize);
  before_.clear();
}

}  // namespace web
