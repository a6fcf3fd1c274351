// Files put into a FAT image's root directory all together or not at all, whenever the
// program is stopped: their data into free clusters and their chains into every FAT copy
// first, then one write of the directory sector that holds all their entries, and only then
// the old chains freed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fat/block_device.h"

namespace fat {

struct NewFile {
  std::string name;  // a valid DOS name: NAME.EXT
  std::vector<uint8_t> data;
};

// Empty when the files stand in the image; else why nothing changed for them: the image is
// read-only, locked by another program or damaged, a name is a directory or read-only file,
// the disk or the root directory is full, or a write failed. `afterWrite` is called after
// each write to the image (the tests stop the program there).
std::string commitFiles(BlockDevice& device, int partition, std::span<const NewFile> files,
                        const std::function<void()>& afterWrite = {});

}  // namespace fat
