// A disk image in a host file, and how a user names one: FILE, or FILE@N for the Nth entry
// of its partition table.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "fat/block_device.h"

namespace fat {

// What the user named: the host file and the partition (0: the volume itself, or the first
// FAT partition of a partitioned disk; 1 to 4: that entry of the partition table).
struct ImageName {
  std::filesystem::path file;
  int partition = 0;
};

// FILE@N with N from 1 to 4 names a partition, unless a file of that whole name exists.
ImageName parseImageName(const std::string& text);

// Opened for reading and writing where the user may write it, for reading only otherwise.
// Null, with the system's reason in `error`, when it cannot be opened or is no regular file.
std::unique_ptr<BlockDevice> openImageFile(const std::filesystem::path& file, std::string& error);

}  // namespace fat
