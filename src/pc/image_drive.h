// A drive on a FAT disk image: the root directory's files, read as DOS reads them, and a
// save's files committed all together (fat::commitFiles).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fat/block_device.h"
#include "fat/commit.h"

namespace pc {

class ImageDrive {
 public:
  // The drive on the volume `partition` names, or null with why there is none.
  static std::unique_ptr<ImageDrive> open(std::unique_ptr<fat::BlockDevice> device, int partition,
                                          std::string& error);

  // Why nothing is ever written into this image (read-only, or damaged); empty otherwise.
  const std::string& readOnlyReason() const { return readOnly_; }

  struct File {
    std::string name;  // NAME.EXT
    uint32_t size;
  };
  // The ordinary files of the root directory, as the image stands now.
  std::vector<File> files();
  std::optional<std::vector<uint8_t>> read(const std::string& dosName);
  // Empty when a file by that name may be created or replaced; else why not.
  std::string replaceable(const std::string& dosName);
  // Empty when every file stands in the image; else why none changed.
  std::string commit(std::span<const fat::NewFile> files, const std::function<void()>& afterWrite);

 private:
  ImageDrive(std::unique_ptr<fat::BlockDevice> device, int partition)
      : device_(std::move(device)), partition_(partition) {}

  std::unique_ptr<fat::BlockDevice> device_;
  int partition_;
  std::string readOnly_;
};

}  // namespace pc
