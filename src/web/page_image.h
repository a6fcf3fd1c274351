// A disk image the page keeps (in IndexedDB, or a file of the user's computer), whole in the
// program's memory while it runs: what a commit wrote since the page last kept the image can
// be handed to the page chunk by chunk, and put back when the page could not keep it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fat/block_device.h"

namespace web {

// The page stores an image in pieces of this size, so that a commit stores only the few
// pieces it touched.
constexpr uint32_t kImageChunkSize = 64 * 1024;

class PageImage : public fat::BlockDevice {
 public:
  explicit PageImage(std::vector<uint8_t> bytes);

  uint64_t sectorCount() const override { return bytes_.size() / fat::kSectorSize; }
  bool read(uint64_t sector, uint32_t count, uint8_t* bytes) override;
  bool write(uint64_t sector, uint32_t count, const uint8_t* bytes) override;
  // The page makes the writes durable when it keeps them, after the commit (see changed()).
  bool sync() override { return true; }
  bool writable() const override { return true; }
  std::string lockForWriting() override { return {}; }
  void unlock() override {}

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The chunks written since the image was last kept, in order.
  std::vector<uint32_t> changedChunks() const;
  bool changed() const { return !before_.empty(); }
  // The page keeps what was written: it is the image's old state from now on.
  void kept();
  // The page could not keep it: every sector written since it last did is as it was.
  void putBack();

 private:
  bool inside(uint64_t sector, uint32_t count) const {
    return sector <= sectorCount() && count <= sectorCount() - sector;
  }

  std::vector<uint8_t> bytes_;
  // Each sector written since the last keep, as it was then.
  std::map<uint64_t, std::array<uint8_t, fat::kSectorSize>> before_;
};

}  // namespace web
