/*
 * Ties the page's disk images to the PC's two floppy drives. take empties the queue of offers and
 * maps each image. Around a commit, handOver comes first, then the page's keep, then kept or
 * putBack by its outcome; the slots in drives_ link each drive to its device and the page's id.
 */
#include "web/image_drives.h"

#include <memory>

#include "fat/volume.h"
#include "web/dos_spelling.h"
#include "web/page_contract.h"

namespace web {

namespace {

std::string errorJson(const std::string& why) {
  return R"({"error":)" + jsonString(why) + "}";
}

}  // namespace

std::string imageListing(PageImage& device, const std::string& readOnly) {
  std::string error;
  auto volume = fat::Volume::read(device, 0, error);
  if (!volume) return errorJson(error);
  std::string files;
  for (const fat::FileInfo& file : volume->rootFiles()) {
    if (!files.empty()) files += ',';
    files += R"({"name":)" + jsonString(hostNameFromDosName(file.name)) + R"(,"size":)" +
             std::to_string(file.size) + "}";
  }
  return R"({"files":[)" + files + R"(],"readOnly":)" + jsonString(readOnly) + "}";
}

void ImageDrives::take(ImagePage& page, pc::Disk& disk) {
  while (auto offered = page.nextImage()) {
    if (offered->drive < 0 || offered->drive > 1) continue;
    auto& slot = drives_[offered->drive];
    // The disk owns the device, so the slot's pointer is dropped along with the mapping. If the
    // new image then fails to map, the drive stays empty.
    disk.unmapDrive(offered->drive);
    slot.reset();
    if (offered->removed) continue;
    auto device = std::make_unique<PageImage>(std::move(offered->bytes));
    // Fetched before the move, which leaves `device` null.
    PageImage* raw = device.get();
    std::string message;
    if (!disk.mapImage(offered->drive, std::move(device), 0, message)) {
      page.imageListed(offered->drive, offered->id, errorJson(message));
      continue;
    }
    slot = Drive{offered->id, raw};
    // After a successful mapping, `message` is passed on as the reason for being read-only.
    page.imageListed(offered->drive, offered->id, imageListing(*raw, message));
  }
}

void ImageDrives::handOver(ImagePage& page) {
  for (int drive = 0; drive < 2; ++drive) {
    const auto& slot = drives_[drive];
    if (!slot || !slot->device->changed()) continue;
    const auto chunks = slot->device->changedChunks();
    const auto& bytes = slot->device->bytes();
    page.imageChanged(drive, slot->id, bytes.data(), static_cast<uint32_t>(bytes.size()), chunks);
  }
}

void ImageDrives::kept(ImagePage& page) {
  for (int drive = 0; drive < 2; ++drive) {
    const auto& slot = drives_[drive];
    // Tested before kept() is called, so that only images with changes are listed again.
    if (!slot || !slot->device->changed()) continue;
    slot->device->kept();
    page.imageListed(drive, slot->id, imageListing(*slot->device, {}));
  }
}

void ImageDrives::putBack() {
  for (const auto& slot : drives_)
    if (slot) slot->device->putBack();
}

}  // namespace web
