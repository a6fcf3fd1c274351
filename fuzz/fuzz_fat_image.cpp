// A disk image from the input, as a drive on it reads and writes it: the partition table,
// the boot sector, the FAT and the root directory read, every file listed and read, the
// check run, and a pair committed; a commit that succeeds must leave both files as they
// were written, and nothing is ever read or written outside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fat/commit.h"
#include "fat/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte names the partition; the rest, in whole sectors, is the image.
  const int partition = data[0] % 5;
  std::vector<uint8_t> bytes(data + 1, data + size);
  bytes.resize((bytes.size() + fat::kSectorSize - 1) / fat::kSectorSize * fat::kSectorSize);
  fat::MemoryDevice device(std::move(bytes));
  std::string error;
  auto volume = fat::Volume::read(device, partition, error);
  if (!volume) return 0;
  for (const fat::FileInfo& file : volume->rootFiles()) {
    const auto slot = volume->findSlot(fat::shortNameOf(file.name));
    if (!slot) std::abort();  // a file listed is a file found
    (void)volume->readFile(volume->entryAt(*slot));
  }
  const bool sound = volume->check().empty();
  const std::vector<fat::NewFile> pair = {{"MENU.TMU", std::vector<uint8_t>(700, 0x55)},
                                          {"MENU.TMT", std::vector<uint8_t>(40, 0x2A)}};
  const std::string failure = fat::commitFiles(device, partition, pair);
  if (!sound && failure.empty()) std::abort();  // a damaged image is never written
  if (!failure.empty()) return 0;
  auto after = fat::Volume::read(device, partition, error);
  if (!after) std::abort();
  for (const fat::NewFile& file : pair) {
    const auto slot = after->findSlot(fat::shortNameOf(file.name));
    const auto read = slot ? after->readFile(after->entryAt(*slot)) : std::nullopt;
    if (!read || *read != file.data) std::abort();
  }
  return 0;
}
