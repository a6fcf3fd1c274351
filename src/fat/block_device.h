// What the FAT layer reads and writes: a disk image as 512-byte sectors. A host file (the
// terminal, mmetool) or a buffer in memory (the tests, the fuzzers, a page) stands behind it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fat {

constexpr uint32_t kSectorSize = 512;

class BlockDevice {
 public:
  virtual ~BlockDevice() = default;
  // The image's size in whole sectors.
  virtual uint64_t sectorCount() const = 0;
  // `count` sectors from `sector` on: false when any lies past the end or cannot be read.
  virtual bool read(uint64_t sector, uint32_t count, uint8_t* bytes) = 0;
  virtual bool write(uint64_t sector, uint32_t count, const uint8_t* bytes) = 0;
  // Everything written so far on stable storage.
  virtual bool sync() = 0;
  // Whether the image may be written at all (a host file opened read-only may not).
  virtual bool writable() const = 0;
  // Taken before a commit's first write and given back after its last, so that no other
  // program writes the image meanwhile: empty when taken, else why not.
  virtual std::string lockForWriting() = 0;
  virtual void unlock() = 0;
};

// An image held in memory, whole: what a test builds or a page keeps.
class MemoryDevice : public BlockDevice {
 public:
  explicit MemoryDevice(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t sectorCount() const override { return bytes_.size() / kSectorSize; }
  bool read(uint64_t sector, uint32_t count, uint8_t* bytes) override {
    if (!inside(sector, count)) return false;
    std::memcpy(bytes, bytes_.data() + sector * kSectorSize, size_t{count} * kSectorSize);
    return true;
  }
  bool write(uint64_t sector, uint32_t count, const uint8_t* bytes) override {
    if (!inside(sector, count)) return false;
    std::memcpy(bytes_.data() + sector * kSectorSize, bytes, size_t{count} * kSectorSize);
    return true;
  }
  bool sync() override { return true; }
  bool writable() const override { return true; }
  std::string lockForWriting() override { return {}; }
  void unlock() override {}
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  bool inside(uint64_t sector, uint32_t count) const {
    return sector <= sectorCount() && count <= sectorCount() - sector;
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace fat
