/*
 * Lists, reads and replaces the files in the root directory of one FAT volume. No volume is kept
 * between calls: each query reads it afresh from the device, so it sees what an earlier commit
 * wrote. Whether the image may be written is settled once, on opening, and the reason kept then
 * makes replaceable and commit refuse before they touch the device.
 */
#include "pc/image_drive.h"

#include "fat/volume.h"

namespace pc {

std::unique_ptr<ImageDrive> ImageDrive::open(std::unique_ptr<fat::BlockDevice> device,
                                             int partition, std::string& error) {
  auto volume = fat::Volume::read(*device, partition, error);
  if (!volume) return nullptr;
  // The move leaves the device object at its address, so the volume just read from it can still be
  // checked below.
  std::unique_ptr<ImageDrive> drive(new ImageDrive(std::move(device), partition));
  // Either finding still yields a drive, one that can be read but not written.
  if (!drive->device_->writable())
    drive->readOnly_ = "the image is read-only";
  else if (auto why = volume->check(); !why.empty())
    drive->readOnly_ = "the image is damaged: " + why;
  return drive;
}

std::vector<ImageDrive::File> ImageDrive::files() {
  std::string error;
  auto volume = fat::Volume::read(*device_, partition_, error);
  std::vector<File> found;
  if (!volume) return found;
  for (const auto& f : volume->rootFiles()) found.push_back({f.name, f.size});
  return found;
}

std::optional<std::vector<uint8_t>> ImageDrive::read(const std::string& dosName) {
  std::string error;
  auto volume = fat::Volume::read(*device_, partition_, error);
  if (!volume) return std::nullopt;
  const auto slot = volume->findSlot(fat::shortNameOf(dosName));
  if (!slot) return std::nullopt;
  const fat::Entry entry = volume->entryAt(*slot);
  if (!entry.ordinaryFile()) return std::nullopt;
  return volume->readFile(entry);
}

std::string ImageDrive::replaceable(const std::string& dosName) {
  if (!readOnly_.empty()) return readOnly_;
  std::string error;
  auto volume = fat::Volume::read(*device_, partition_, error);
  if (!volume) return error;
  const auto slot = volume->findSlot(fat::shortNameOf(dosName));
  // A name not in the root is free to be created.
  if (!slot) return {};
  const fat::Entry entry = volume->entryAt(*slot);
  if (entry.directory()) return dosName + " is a directory";
  if (!entry.ordinaryFile() || (entry.attributes & fat::attr::kReadOnly) != 0)
    return dosName + " is read-only";
  return {};
}

std::string ImageDrive::commit(std::span<const fat::NewFile> files,
                               const std::function<void()>& afterWrite) {
  if (!readOnly_.empty()) return readOnly_;
  return fat::commitFiles(*device_, partition_, files, afterWrite);
}

}  // namespace pc
