// The page's disk images as drives A: and B:: mapped as the page offers them, listed for its
// panel, a commit's changed chunks handed over before the keep, and the image as it was
// when the page could not keep them.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/disk.h"
#include "support/fat_images.h"
#include "web/image_drives.h"
#include "web/page_image.h"

namespace {

namespace fs = std::filesystem;

struct FakePage : web::ImagePage {
  std::deque<web::OfferedImage> offered;
  std::map<int, std::vector<uint32_t>> changedChunks;  // by drive
  std::map<int, std::string> listings;                 // the last, by drive
  std::optional<web::OfferedImage> nextImage() override {
    if (offered.empty()) return std::nullopt;
    auto image = std::move(offered.front());
    offered.pop_front();
    return image;
  }
  void imageChanged(int drive, uint32_t, const uint8_t*, uint32_t,
                    std::span<const uint32_t> chunks) override {
    changedChunks[drive].assign(chunks.begin(), chunks.end());
  }
  void imageListed(int drive, uint32_t, const std::string& json) override {
    listings[drive] = json;
  }
};

std::vector<uint8_t> floppy() {
  // Each test its own file: ctest runs them side by side.
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path image =
      fs::path(testing::TempDir()) / (std::string("web_image_drives_") + test->name() + ".img");
  const mmetest::ImageKind kind{"1.44 MB", "", 1440, 0};
  EXPECT_TRUE(mmetest::makeImage(image, kind)) << "mkfs.fat";
  auto bytes = mmetest::readBytes(image);
  fs::remove(image);
  return bytes;
}

int save(pc::Disk& disk, const char* name, const std::string& text) {
  const int h = disk.createReplacement(name);
  if (h < 0) return -1;
  disk.write(h, text.data(), static_cast<int>(text.size()));
  disk.close(h);
  const int handles[] = {h};
  return disk.commitReplacements(handles);
}

class ImageDrivesTest : public testing::Test {
 protected:
  void SetUp() override {
    page.offered.push_back({0, 7, false, floppy()});
    drives.take(page, disk);
    disk.keepCommitsWith([this] {
      drives.handOver(page);
      if (!keeps) {
        drives.putBack();
        return false;
      }
      drives.kept(page);
      return true;
    });
  }
  FakePage page;
  pc::Disk disk;
  web::ImageDrives drives;
  bool keeps = true;
};

TEST_F(ImageDrivesTest, AnOfferedImageIsADriveListedEmpty) {
  EXPECT_TRUE(disk.mapped(0));
  EXPECT_FALSE(disk.mapped(1));
  EXPECT_EQ(page.listings[0], R"({"files":[],"readOnly":""})");
}

TEST_F(ImageDrivesTest, ASaveIsHandedOverByItsChunksAndListed) {
  ASSERT_EQ(disk.selectDrive(0), pc::kDriveCount);
  ASSERT_EQ(save(disk, "MENU.TMT", "text"), 0);
  // The FAT, the root directory and the first data cluster of a floppy: all in chunk 0.
  EXPECT_EQ(page.changedChunks[0], std::vector<uint32_t>{0});
  EXPECT_EQ(page.listings[0], R"({"files":[{"name":"MENU.TMT","size":4}],"readOnly":""})");
}

TEST_F(ImageDrivesTest, AKeepRefusedPutsTheImageBackAsItWas) {
  ASSERT_EQ(disk.selectDrive(0), pc::kDriveCount);
  ASSERT_EQ(save(disk, "OLD.TMT", "old"), 0);
  keeps = false;
  EXPECT_EQ(save(disk, "NEW.TMT", "new"), -1);
  EXPECT_EQ(disk.open("NEW.TMT"), -1);
  const int h = disk.open("OLD.TMT");
  ASSERT_GE(h, 0);
  char bytes[8] = {};
  EXPECT_EQ(disk.read(h, bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string(bytes), "old");
  disk.close(h);
  // Kept again, the next save hands over what it changed since the refused one was undone.
  keeps = true;
  page.changedChunks.clear();
  EXPECT_EQ(save(disk, "NEW.TMT", "new"), 0);
  EXPECT_EQ(page.changedChunks[0], std::vector<uint32_t>{0});
}

TEST_F(ImageDrivesTest, TheDrivesFollowThePage) {
  struct Case {
    const char* what;
    web::OfferedImage offered;
    bool aMapped, bMapped;
    const char* bListing;  // prefix, or null when none is expected
  };
  const Case cases[] = {
      {"a second image is B:", {1, 8, false, floppy()}, true, true, R"({"files":[])"},
      {"no FAT volume: the drive stays unmapped, and the page hears why",
       {1, 9, false, std::vector<uint8_t>(size_t{512} * 40)},
       true,
       false,
       R"({"error":)"},
      {"A: taken away", {0, 0, true, {}}, false, false, nullptr},
  };
  for (const Case& c : cases) {
    page.listings.erase(1);
    page.offered.push_back(c.offered);
    drives.take(page, disk);
    EXPECT_EQ(disk.mapped(0), c.aMapped) << c.what;
    EXPECT_EQ(disk.mapped(1), c.bMapped) << c.what;
    if (c.bListing)
      EXPECT_EQ(page.listings[1].rfind(c.bListing, 0), 0U) << c.what << ": " << page.listings[1];
    else
      EXPECT_EQ(page.listings.count(1), 0U) << c.what;
  }
}

TEST(PageImageTest, ChunksAreTheWrittenSectorsAndPutBackUndoesThem) {
  std::vector<uint8_t> bytes(size_t{3} * web::kImageChunkSize, 0x11);
  web::PageImage image(bytes);
  const std::vector<uint8_t> sectors(size_t{2} * fat::kSectorSize, 0x22);
  // The last sector of chunk 0 and the first of chunk 1, then chunk 2 twice.
  const uint64_t perChunk = web::kImageChunkSize / fat::kSectorSize;
  ASSERT_TRUE(image.write(perChunk - 1, 2, sectors.data()));
  ASSERT_TRUE(image.write(2 * perChunk, 1, sectors.data()));
  ASSERT_TRUE(image.write(2 * perChunk, 1, sectors.data()));
  EXPECT_FALSE(image.write(3 * perChunk - 1, 2, sectors.data())) << "past the end";
  EXPECT_EQ(image.changedChunks(), (std::vector<uint32_t>{0, 1, 2}));
  image.putBack();
  EXPECT_EQ(image.bytes(), bytes);
  EXPECT_FALSE(image.changed());
  ASSERT_TRUE(image.write(5, 1, sectors.data()));
  image.kept();
  EXPECT_TRUE(image.changedChunks().empty());
  image.putBack();
  EXPECT_EQ(image.bytes()[size_t{5} * fat::kSectorSize], 0x22) << "what was kept stays";
}

}  // namespace
