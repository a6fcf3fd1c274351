// Drives A: and B: on the disk images the page keeps: mapped as the page offers them (at
// start, and whenever the program wakes from a wait), handed back to the page after each
// commit so that it keeps what changed, and listed for the page's panel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/disk.h"
#include "web/page_image.h"

namespace web {

// An image the page offers for a drive, or the drive's image taken away.
struct OfferedImage {
  int drive = 0;    // 0 is A:, 1 is B:
  uint32_t id = 0;  // the page's name for this image of the drive
  bool removed = false;
  std::vector<uint8_t> bytes;
};

// What the drives need of the page.
class ImagePage {
 public:
  virtual ~ImagePage() = default;
  // The next image the page offers, oldest first.
  virtual std::optional<OfferedImage> nextImage() = 0;
  // What a commit changed in the image: the page copies the chunks at once.
  virtual void imageChanged(int drive, uint32_t id, const uint8_t* bytes, uint32_t size,
                            std::span<const uint32_t> chunks) = 0;
  // The drive's listing as JSON: {"files":[{"name","size"}],"readOnly":why} or {"error":why}.
  virtual void imageListed(int drive, uint32_t id, const std::string& json) = 0;
};

class ImageDrives {
 public:
  // Maps the images the page offers (or unmaps drives whose image it took away), and lists
  // each for the page.
  void take(ImagePage& page, pc::Disk& disk);
  // Before the page keeps a commit: the chunks it changed in every image.
  void handOver(ImagePage& page);
  // After the keep: kept (each changed image listed again), or every image put back.
  void kept(ImagePage& page);
  void putBack();

 private:
  struct Drive {
    uint32_t id = 0;
    PageImage* device = nullptr;  // owned by the disk's drive
  };
  std::optional<Drive> drives_[2];
};

// The root directory's files of an image as JSON for the page, their names in its spelling.
std::string imageListing(PageImage& device, const std::string& readOnly);

}  // namespace web
