// Drives on FAT disk images made by mkfs.fat: files listed, loaded and saved through the
// disk services the editor uses, checked by mtools and fsck.fat; the save stopped after each
// of its writes; full images and directories, damaged ones, long names and locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fat/image_file.h"
#include "fat/volume.h"
#include "formats/menu_text.h"
#include "pc/disk.h"
#include "support/editor_fixture.h"
#include "support/fat_images.h"
#include "term/host_setup.h"
#include "term/options.h"

namespace {

namespace fs = std::filesystem;
using mmetest::ImageKind;

// Turns text into the byte vector that the image helpers take and return.
std::vector<uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

// A drive C: on the image.
bool mapImage(pc::Disk& disk, const fs::path& image, const ImageKind& kind, std::string& message) {
  // An image that cannot be opened ends here with the opener's error as the message. A true return
  // does not mean that the drive can be written: a damaged image is mapped as well, and message
  // then holds the reason why it is read-only.
  std::string error;
  auto device = fat::openImageFile(image, error);
  if (!device) {
    message = error;
    return false;
  }
  // Drive 2 is C:, counted from A: as 0. Partition 1 is asked for when the kind has a partition
  // table, 0 when the image is one volume. Selecting the drive lets the tests use names without a
  // drive letter.
  return disk.mapImage(2, std::move(device), kind.partitionSector ? 1 : 0, message) &&
         disk.selectDrive(2) >= 0;
}

// The file as the editor's Load reads it; nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> load(pc::Disk& disk, const char* name) {
  const int h = disk.open(name);
  if (h < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  // 700 is no multiple of a 512-byte sector, so reads begin and end inside sectors: the first
  // takes bytes 0 to 699, the second starts 188 bytes into the second sector.
  std::array<uint8_t, 700> chunk{};
  // Both 0 at the end of the file and a negative result stop the loop; a file cut short by a
  // failed read then shows as a mismatch in the caller's comparison.
  for (int n; (n = disk.read(h, chunk.data(), static_cast<int>(chunk.size()))) > 0;)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  disk.close(h);
  return bytes;
}

// A pair saved as the editor saves it: both replacements written, then one commit.
int save(pc::Disk& disk, const std::string& base, const std::vector<uint8_t>& image,
         const std::vector<uint8_t>& text) {
  const int u = disk.createReplacement((base + ".TMU").c_str());
  const int t = disk.createReplacement((base + ".TMT").c_str());
  // One of the two may have been created although the other failed, so both are given back before
  // the save is reported as failed.
  if (u < 0 || t < 0) {
    disk.discardReplacement(u);
    disk.discardReplacement(t);
    return -1;
  }
  disk.write(u, image.data(), static_cast<int>(image.size()));
  disk.write(t, text.data(), static_cast<int>(text.size()));
  disk.close(u);
  disk.close(t);
  // The handles are closed by now, yet their numbers still name the replacements to the commit.
  // Both go into one call so that the pair changes together; two commits would allow a stop with a
  // new image beside an old text.
  const int handles[] = {u, t};
  return disk.commitReplacements(handles);
}

// Bytes that fill several clusters of every kind, different for each version.
std::vector<uint8_t> content(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // i * 7 alone would repeat every 256 bytes, and swapped sectors would look the same; i / 251
  // breaks that. With seed 1, byte 0 is 1, byte 256 is 2 and byte 512 is 3.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

// The new image is longer than the old one and the new text shorter, so a save over the pair has
// to handle both. In 512-byte clusters the image goes from 6 to 10 and the text from 18 to 2. The
// four seeds and lengths differ, so no version can pass for another.
const std::vector<uint8_t> kOldImage = content(3000, 1), kOldText = content(9000, 2);
const std::vector<uint8_t> kNewImage = content(5000, 3), kNewText = content(700, 4);

// Gives each test a fresh image of the kind it is run for. Results are judged by mcopy and fsck as
// well as by the code under test, so that an error made alike in reading and writing still shows.
class FatImage : public ::testing::TestWithParam<ImageKind> {
 protected:
  void SetUp() override {
    image_ = dir_.path() / "disk.img";
    // A fatal failure in SetUp keeps the test body from running, so no test works on an image that
    // was not made.
    ASSERT_TRUE(mmetest::makeImage(image_, GetParam())) << "mkfs.fat";
  }
  const ImageKind& kind() const { return GetParam(); }
  void expectFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    // The ASSERT leaves just this helper; the calling test goes on with its next check.
    ASSERT_TRUE(mmetest::mcopyOut(image_, kind(), name, out)) << name;
    EXPECT_EQ(out, bytes) << name << " as mcopy reads it";
  }
  void expectClean() {
    std::string report;
    EXPECT_EQ(mmetest::fsckVolume(image_, kind(), report), 0) << report;
  }
  // The old pair put in place by mme itself.
  void saveOldPair() {
    // This disk ends with the function, so the test body maps the image anew and reads the pair
    // from the image itself.
    pc::Disk disk;
    std::string message;
    ASSERT_TRUE(mapImage(disk, image_, kind(), message)) << message;
    ASSERT_EQ(save(disk, "MENU", kOldImage, kOldText), 0) << disk.failureReason();
  }

  mmetest::TempDir dir_;
  fs::path image_;
};

// Follows one mapped drive through a first save, a save over it and a save under a second name.
// After each, a file that has nothing to do with the pair must be unharmed or the volume free of
// fsck complaints.
TEST_P(FatImage, SavesOverAndUnderANewNameAsMtoolsAndFsckReadThem) {
  const fs::path host = dir_.path() / "host.tmt";
  mmetest::writeBytes(host, kOldText);
  ASSERT_TRUE(mmetest::mcopyIn(image_, kind(), host, "OTHER.TXT"));
  pc::Disk disk;
  std::string message;
  ASSERT_TRUE(mapImage(disk, image_, kind(), message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(load(disk, "OTHER.TXT"), kOldText) << "a file mtools put there, loaded";
  ASSERT_EQ(save(disk, "MENU", kOldImage, kOldText), 0) << disk.failureReason();
  expectFile("MENU.TMU", kOldImage);
  expectClean();
  // The second save replaces existing files: a longer image and a shorter text, so clusters are
  // both gained and given up.
  ASSERT_EQ(save(disk, "MENU", kNewImage, kNewText), 0) << disk.failureReason();
  expectFile("MENU.TMU", kNewImage);
  expectFile("MENU.TMT", kNewText);
  expectFile("OTHER.TXT", kOldText);
  EXPECT_EQ(load(disk, "MENU.TMT"), kNewText);
  expectClean();
  // An empty text is the edge case of a file without data: in FAT such a file has a directory
  // entry but no cluster chain.
  ASSERT_EQ(save(disk, "SECOND", kOldImage, {}), 0) << disk.failureReason();
  expectFile("SECOND.TMU", kOldImage);
  expectFile("SECOND.TMT", {});
  expectFile("MENU.TMT", kNewText);
  expectClean();
  uint8_t area[pc::kDtaSize] = {};
  std::vector<std::string> listed;
  // findNext takes no buffer: it fills the area that findFirst was given, so area has to stay in
  // place for the whole loop. The name in it ends with a null byte. The pattern leaves out
  // OTHER.TXT and the .TMU files.
  for (int rc = disk.findFirst(area, "*.TMT", 0); rc == 0; rc = disk.findNext())
    listed.emplace_back(reinterpret_cast<const char*>(area + pc::kDtaNameOffset));
  EXPECT_EQ(listed, (std::vector<std::string>{"MENU.TMT", "SECOND.TMT"}));
}

// What a save of the new pair leaves when the program is killed after each of its writes
// in turn (a child process that ends at once there), from the image as it stands.
struct CrashOutcomes {
  // Stopped runs that left the old pair and stopped runs that left the new one. The run that got
  // through its save is counted in neither.
  int old = 0, fresh = 0;
  // Set by the first run in which the save ended before its stopping point was reached; by then
  // each earlier point has been tried.
  bool completed = false;
};

// Runs the save in a child that ends at step 1, then at step 2 and so on, and looks at the image
// after each run with a newly mapped disk, as a restarted program would. If a save had 8 steps,
// runs 1 to 8 would be stopped and run 9 would complete and end the loop.
void stopAfterEachWrite(const fs::path& image, const ImageKind& kind, CrashOutcomes& seen) {
  const std::vector<uint8_t> start = mmetest::readBytes(image);
  // The limit of 200 ends the loop for a save that never completes; the callers then fail on
  // seen.completed.
  for (int stopAfter = 1; !seen.completed && stopAfter < 200; ++stopAfter) {
    // The run before has changed the image and its last save has finished the work, so the next
    // run needs the starting bytes back.
    mmetest::restoreBytes(image, start);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit on each path, so it neither flushes the parent's copied output
    // buffers nor goes on with the tests. Its status tells the parent what happened: 0 stopped as
    // planned, 1 saved, 2 the save failed, 3 the image was not mapped.
    if (child == 0) {
      pc::Disk disk;
      std::string message;
      if (!mapImage(disk, image, kind, message)) ::_exit(3);
      int writes = 0;
      disk.onCommitStep([&](const pc::CommitStep&) {
        // Ending the process inside the callback runs no destructors, so the disk gets no chance
        // to finish or undo anything, just as when the program is killed.
        if (++writes == stopAfter) ::_exit(0);
      });
      ::_exit(save(disk, "MENU", kNewImage, kNewText) == 0 ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has crashed by itself and did not stop where it was told to.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "the save failed at " << stopAfter;
    ASSERT_NE(WEXITSTATUS(status), 3);
    seen.completed = WEXITSTATUS(status) == 1;
    // A new disk reads its state from the image alone. The empty message checked below means that
    // no damage was found: lost clusters are allowed at this point, a damaged chain is not.
    pc::Disk disk;
    std::string message;
    ASSERT_TRUE(mapImage(disk, image, kind, message)) << message;
    EXPECT_EQ(message, "") << "writable again after write " << stopAfter;
    const auto u = load(disk, "MENU.TMU"), t = load(disk, "MENU.TMT");
    // Both files have to match the same version. A new image with an old text makes old and fresh
    // both false, and the check below fails.
    const bool old = u == kOldImage && t == kOldText;
    const bool fresh = u == kNewImage && t == kNewText;
    EXPECT_TRUE(old || fresh) << "stopped after write " << stopAfter;
    // The bools add 0 or 1. The completed run is left out, so fresh counts the stops that came
    // after the switch to the new pair, not the finished save.
    seen.old += old && !seen.completed;
    seen.fresh += fresh && !seen.completed;
    std::vector<uint8_t> viaMtools;
    ASSERT_TRUE(mmetest::mcopyOut(image, kind, "MENU.TMT", viaMtools));
    EXPECT_EQ(viaMtools, t) << "mtools reads what mme reads, after write " << stopAfter;
    // The next save finishes what the stopped one left (a twin entry of a move included).
    ASSERT_EQ(save(disk, "MENU", kNewImage, kNewText), 0)
        << disk.failureReason() << ", after write " << stopAfter;
    EXPECT_EQ(load(disk, "MENU.TMT"), kNewText);
  }
}

// The old pair is saved first, so the image that the runs start from holds both names already. The
// final fsck also shows that the saves after the stops left no stray clusters.
TEST_P(FatImage, APairStoppedAfterAnyWriteIsWhollyOldOrWhollyNew) {
  saveOldPair();
  CrashOutcomes seen;
  stopAfterEachWrite(image_, kind(), seen);
  EXPECT_TRUE(seen.completed);
  EXPECT_GE(seen.old, 2) << "the data and the chains are written before the switch";
  EXPECT_GE(seen.fresh, 1) << "the old chains are freed after it";
  expectClean();
}

TEST_P(FatImage, AFullImageFailsTheSaveAndChangesNothing) {
  saveOldPair();
  // A file that takes all clusters but one.
  std::string error;
  auto device = fat::openImageFile(image_, error);
  // The volume is read directly here because the disk services used elsewhere in these tests do
  // not give the number of free clusters.
  auto volume = fat::Volume::read(*device, kind().partitionSector ? 1 : 0, error);
  ASSERT_TRUE(volume);
  uint32_t free = 0;
  // Data clusters are numbered from 2, so the last one is clusterCount + 1, and a FAT entry of 0
  // marks a free cluster.
  for (uint32_t c = 2; c < volume->layout().clusterCount + 2; ++c)
    free += volume->fat().get(c) == 0;
  const size_t clusterBytes = volume->layout().clusterBytes();
  const fs::path filler = dir_.path() / "filler";
  // With 100 free clusters of 512 bytes the filler would be 99 * 512 = 50688 bytes and leave one
  // free. Two files with data need at least two clusters whatever their size, and those of the old
  // pair cannot be counted on, as they hold the old data until the switch.
  mmetest::writeBytes(filler, std::vector<uint8_t>((free - 1) * clusterBytes, 0x5A));
  ASSERT_TRUE(mmetest::mcopyIn(image_, kind(), filler, "FILLER.BIN"));
  const std::vector<uint8_t> before = mmetest::readBytes(image_);
  pc::Disk disk;
  std::string message;
  ASSERT_TRUE(mapImage(disk, image_, kind(), message));
  EXPECT_NE(save(disk, "MENU", kNewImage, kNewText), 0);
  EXPECT_EQ(disk.failureReason(), "the disk is full");
  // The comparison takes in the FATs and the directory, so the lack of room has to be noticed
  // before the first write and not halfway through.
  EXPECT_EQ(mmetest::readBytes(image_), before) << "not one byte written";
  expectFile("MENU.TMT", kOldText);
  expectClean();
}

// Runs each FatImage test once for each kind. The kind's name becomes part of the test's name, so
// it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, FatImage, ::testing::ValuesIn(mmetest::imageKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests below count on this being the 1.44 MB floppy: their slot, sector and cluster numbers
// hold for its layout only.
const ImageKind& floppy() {
  return mmetest::imageKinds()[0];
}

class FatFloppy : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.path() / "a.img";
    ASSERT_TRUE(mmetest::makeImage(image_, floppy()));
  }
  // The host file is always the same one, overwritten at each call; what counts is the name given
  // for the image.
  bool putFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path host = dir_.path() / "put";
    mmetest::writeBytes(host, bytes);
    return mmetest::mcopyIn(image_, floppy(), host, name);
  }
  mmetest::TempDir dir_;
  fs::path image_;
};

TEST_F(FatFloppy, AFullRootDirectoryFailsANewPairAndChangesNothing) {
  // The 1.44 MB floppy's root has 224 slots.
  std::string names;
  const fs::path small = dir_.path() / "small";
  mmetest::writeBytes(small, {'x'});
  // 223 files leave at most one of the 224 slots, and a new pair needs two.
  for (int i = 0; i < 223; ++i) {
    const fs::path f = dir_.path() / ("F" + std::to_string(i));
    fs::copy_file(small, f);
    names += " '" + f.string() + "'";
  }
  // All files go in with one mcopy command instead of 223. The variable turns off mtools' own
  // checks of the image's geometry, and "::" is the root directory of the image.
  ASSERT_EQ(
      mmetest::runCommand("MTOOLS_SKIP_CHECK=1 mcopy -i '" + image_.string() + "'" + names + " ::"),
      0);
  const std::vector<uint8_t> before = mmetest::readBytes(image_);
  pc::Disk disk;
  std::string message;
  ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
  EXPECT_NE(save(disk, "MENU", kNewImage, kNewText), 0);
  EXPECT_EQ(disk.failureReason(), "no root directory sector holds them all");
  EXPECT_EQ(mmetest::readBytes(image_), before);
}

// Entries in two sectors are first brought into one, so that the switch is still one write.
TEST_F(FatFloppy, APairInTwoSectorsIsBroughtTogetherFirst) {
  // A directory entry takes 32 bytes, so a 512-byte sector holds 16. These files take slots 0 to
  // 14, which puts the sector boundary between the two files of the pair.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(putFile("F" + std::to_string(i), {'x'}));
  ASSERT_TRUE(putFile("MENU.TMU", kOldImage));  // slot 15: the first sector's last
  ASSERT_TRUE(putFile("MENU.TMT", kOldText));   // slot 16: the second sector's first
  pc::Disk disk;
  std::string message;
  ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
  int writes = 0;
  disk.onCommitStep(
      [&](const pc::CommitStep& step) { writes += step.kind == pc::CommitStep::Kind::ImageWrite; });
  ASSERT_EQ(save(disk, "MENU", kNewImage, kNewText), 0) << disk.failureReason();
  std::vector<uint8_t> out;
  ASSERT_TRUE(mmetest::mcopyOut(image_, floppy(), "MENU.TMU", out));
  EXPECT_EQ(out, kNewImage);
  ASSERT_TRUE(mmetest::mcopyOut(image_, floppy(), "MENU.TMT", out));
  EXPECT_EQ(out, kNewText);
  std::string report;
  EXPECT_EQ(mmetest::fsckVolume(image_, floppy(), report), 0) << report;
  std::string error;
  // The slots are read from the image after the save, as neither mcopy nor load tells where an
  // entry lies.
  auto device = fat::openImageFile(image_, error);
  auto volume = fat::Volume::read(*device, 0, error);
  const auto u = volume->findSlot(fat::shortNameOf("MENU.TMU"));
  const auto t = volume->findSlot(fat::shortNameOf("MENU.TMT"));
  ASSERT_TRUE(u && t);
  // Slot / 16 is the directory sector: the starting slots 15 and 16 give 0 and 1, while 16 and 17,
  // for example, would both give 1.
  EXPECT_EQ(*u / 16, *t / 16) << "both entries in one sector";
}

TEST_F(FatFloppy, APairBroughtTogetherIsWhollyOldOrWhollyNewWhereverStopped) {
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(putFile("F" + std::to_string(i), {'x'}));
  ASSERT_TRUE(putFile("MENU.TMU", kOldImage));
  ASSERT_TRUE(putFile("MENU.TMT", kOldText));
  CrashOutcomes seen;
  // The runs start with the entries still in two sectors, so some of them stop within the move.
  // The pair must read as the old one there too, though an entry may stand in two places.
  stopAfterEachWrite(image_, floppy(), seen);
  EXPECT_TRUE(seen.completed);
  EXPECT_GE(seen.old, 4) << "the move's two writes, the data and the chains";
  std::string report;
  EXPECT_EQ(mmetest::fsckVolume(image_, floppy(), report), 0) << report;
}

TEST_F(FatFloppy, LongNamesStayAndAReplacedFileKeepsItsOwn) {
  ASSERT_TRUE(putFile("A long file name.txt", bytesOf("other")));
  // The short name beside this long one is MENU.TMT, which is how the editor's disk services find
  // the file below. A long name is kept in entries of its own, bound to the short entry by a
  // checksum, and the save must not part them.
  ASSERT_TRUE(putFile("Menu.TMT", kOldText));  // mixed case: a long name of its own
  pc::Disk disk;
  std::string message;
  ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
  EXPECT_EQ(load(disk, "MENU.TMT"), kOldText);
  ASSERT_EQ(save(disk, "MENU", kNewImage, kNewText), 0) << disk.failureReason();
  std::vector<uint8_t> out;
  ASSERT_TRUE(mmetest::mcopyOut(image_, floppy(), "Menu.TMT", out)) << "by its long name";
  EXPECT_EQ(out, kNewText);
  ASSERT_TRUE(mmetest::mcopyOut(image_, floppy(), "A long file name.txt", out));
  EXPECT_EQ(out, bytesOf("other"));
  std::string listing;
  mmetest::runCommand("MTOOLS_SKIP_CHECK=1 mdir -i '" + image_.string() + "' ::", &listing);
  // mtools finds names in any case, so the copies above do not prove the spelling. mdir prints
  // short names in columns without the dot; "Menu.TMT" can come only from the long name.
  EXPECT_NE(listing.find("Menu.TMT"), std::string::npos) << listing;
  std::string report;
  EXPECT_EQ(mmetest::fsckVolume(image_, floppy(), report), 0) << report;
}

// A damaged image is never written: the drive is read-only, and says why.
struct Damage {
  const char* name;
  // firstCluster is where OTHER.TXT begins. This is a plain function pointer, so the lambdas in
  // the table cannot capture anything.
  void (*apply)(std::vector<uint8_t>& image, uint32_t firstCluster);
  // The whole message, expected both when the image is mapped and when a save is refused.
  const char* reason;
};

// The 1.44 MB floppy's first FAT: sector 1; entries of 12 bits.
void setFat12(std::vector<uint8_t>& img, uint32_t cluster, uint32_t value) {
  // Both copies of the FAT, of 9 sectors each, get the same change. Otherwise the copies would
  // differ, which is another kind of damage than the one the case is about.
  for (size_t fatStart : {size_t{512}, size_t{512 + 9 * 512}}) {
    // Two entries share three bytes, so entry n starts at byte n + n / 2: entry 2 at byte 3, entry
    // 3 at byte 4, in the middle of which entry 2 ends.
    uint8_t* at = img.data() + fatStart + cluster + cluster / 2;
    // An odd entry has its low four bits in the upper half of the first byte, an even one its high
    // four bits in the lower half of the second. The other half belongs to the neighbour and is
    // kept. Setting entry 2 to 0xFF0 writes F0 and then F in the low half of the next byte.
    if (cluster & 1) {
      at[0] = static_cast<uint8_t>((at[0] & 0x0F) | (value << 4 & 0xF0));
      at[1] = static_cast<uint8_t>(value >> 4);
    } else {
      at[0] = static_cast<uint8_t>(value);
      at[1] = static_cast<uint8_t>((at[1] & 0xF0) | (value >> 8 & 0x0F));
    }
  }
}

// With c = 2, OTHER.TXT runs 2, 3, 4, 5 and MORE.TXT 6, 7. The loop sends 3 back to 2. 0xFF0 is
// neither a cluster of this floppy nor an end mark, which begin at 0xFF8. Cluster 100 is free,
// since only 2 to 7 are used. The cross-link lets 7 go on to 3, which 2 points to already.
const Damage kDamages[] = {
    {"ChainLoops", [](auto& img, uint32_t c) { setFat12(img, c + 1, c); },
     "the image is damaged: OTHER.TXT's chain loops"},
    {"ChainLeavesTheVolume", [](auto& img, uint32_t c) { setFat12(img, c, 0xFF0); },
     "the image is damaged: cluster 2 points outside the volume"},
    {"ChainRunsIntoAFreeCluster", [](auto& img, uint32_t c) { setFat12(img, c + 1, 100); },
     "the image is damaged: OTHER.TXT's chain runs into a free cluster"},
    {"CrossLinked", [](auto& img, uint32_t c) { setFat12(img, c + 5, c + 1); },
     "the image is damaged: two chains are cross-linked at cluster 3"},
    {"FatTooSmall",
     [](auto& img, uint32_t) {
       // Bytes 22 and 23 of the boot sector give the sectors of one FAT. One sector has room for
       // 341 entries of 12 bits, far fewer than this floppy has clusters.
       img[22] = 1;
       img[23] = 0;
     },
     "the image is damaged: its FAT is too small for its clusters"},
};

TEST_F(FatFloppy, ADamagedImageIsReadOnlyAndNothingIsWritten) {
  ASSERT_TRUE(putFile("OTHER.TXT", content(2000, 9)));  // clusters 2 to 5
  ASSERT_TRUE(putFile("MORE.TXT", content(600, 9)));    // clusters 6 and 7
  const std::vector<uint8_t> sound = mmetest::readBytes(image_);
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    // Each case damages a fresh copy of the sound image, so the damages do not add up and each
    // message has one cause.
    std::vector<uint8_t> damaged = sound;
    d.apply(damaged, 2);
    mmetest::writeBytes(image_, damaged);
    pc::Disk disk;
    std::string message;
    // Mapping still succeeds, since a damaged image may be read; the refusal comes at the first
    // attempt to create a file.
    ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
    EXPECT_EQ(message, d.reason);
    EXPECT_LT(disk.createReplacement("MENU.TMU"), 0);
    EXPECT_EQ(disk.failureReason(), d.reason);
    EXPECT_EQ(mmetest::readBytes(image_), damaged);
  }
}

// QEMU holds shared locks on bytes 101 and 201 of an image it writes (open file description
// locks); mtools locks the whole file. Either way the save fails, naming the reason.
TEST_F(FatFloppy, AnImageAnotherProgramHoldsIsNotWritten) {
  const std::vector<uint8_t> before = mmetest::readBytes(image_);
  const int other = ::open(image_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // The braces set all fields to zero. An open file description lock demands that l_pid is 0, or
  // fcntl refuses it.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 201;
  lock.l_len = 1;
  // A lock of this kind belongs to the open file and not to the process, so it stands against the
  // disk's own descriptor although both are in this program. An ordinary fcntl lock would not.
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
  {
    pc::Disk disk;
    std::string message;
    ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
    EXPECT_NE(save(disk, "MENU", kNewImage, kNewText), 0);
    EXPECT_EQ(disk.failureReason(), "the image is in use (an emulator's lock)");
  }
  lock.l_type = F_UNLCK;
  ::fcntl(other, F_OFD_SETLK, &lock);
  // flock is a separate sort of lock that covers the whole file, so the first lock is dropped
  // before this one is tried and each refusal has a single cause.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  {
    pc::Disk disk;
    std::string message;
    ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
    EXPECT_NE(save(disk, "MENU", kNewImage, kNewText), 0);
    EXPECT_EQ(disk.failureReason(), "the image is locked by another program");
  }
  ::close(other);
  // Compared after both refusals, so neither attempt has left a changed byte.
  EXPECT_EQ(mmetest::readBytes(image_), before);
  pc::Disk disk;
  std::string message;
  ASSERT_TRUE(mapImage(disk, image_, floppy(), message));
  EXPECT_EQ(save(disk, "MENU", kNewImage, kNewText), 0) << "free once the other lets go";
}

}  // namespace

namespace {

// mmetool reads and writes IMAGE::NAME as mme saves: compiled into an image, dumped from it.
TEST(FatImageTool, CompilesIntoAnImageAndReadsFromIt) {
  // One kind without a partition table and one with it, so that both forms of the image's address
  // are used.
  for (const ImageKind& kind : {mmetest::imageKinds()[0], mmetest::imageKinds()[3]}) {
    SCOPED_TRACE(kind.name);
    mmetest::TempDir dir;
    const fs::path image = dir.path() / "disk.img";
    ASSERT_TRUE(mmetest::makeImage(image, kind));
    // Gives for example disk.img::MENU.TMU for the floppy and disk.img@1::MENU.TMU for the
    // partitioned disk. The single quotes in the commands below open before this text and close
    // after the file's name.
    const std::string at = image.string() + (kind.partitionSector ? "@1" : "") + "::";
    // mmetool with `args`, a command line for the shell.
    auto tool = [](const std::string& args) {
      std::string command = MME_BIN_DIR "/mmetool ";
      return command.append(args);
    };
    const std::string example = "'" MME_TEST_DATA "/example.TMT'";
    std::string out;
    ASSERT_EQ(mmetest::runCommand(
                  tool("compile -o '").append(at).append("menu.tmu' ").append(example), &out),
              0)
        << out;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mmetest::mcopyOut(image, kind, "MENU.TMU", bytes));
    // The name was given in small letters and is found as MENU.TMU; its bytes must be those of the
    // example compiled earlier and kept with the tests.
    EXPECT_EQ(bytes, mmetest::readBytes(MME_TEST_DATA "/example.TMU"));
    std::string fromImage, fromHost;
    EXPECT_EQ(mmetest::runCommand(tool("dump '").append(at).append("MENU.TMU'"), &fromImage), 0);
    mmetest::runCommand(tool("dump '" MME_TEST_DATA "/example.TMU'"), &fromHost);
    EXPECT_EQ(fromImage, fromHost);
    std::string report;
    EXPECT_EQ(mmetest::fsckVolume(image, kind, report), 0) << report;
    // With the write permission gone, the same command has to end with status 1 and name the file
    // and the reason.
    fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(mmetest::runCommand(
                  tool("compile -o '").append(at).append("MENU.TMU' ").append(example), &out),
              1);
    EXPECT_NE(out.find("MENU.TMU: cannot write (the image is read-only)"), std::string::npos)
        << out;
  }
}

}  // namespace

namespace {

// The editor's own Save into a drive on an image: refused with its reason while another
// program holds the image, then written.
struct FatEditorSave : mmetest::EditorTest {
  FatEditorSave() {
    // Each pause of the editor adds the status line's text, so messages holds what the user was
    // shown, in order.
    host.onPause = [this](pc::Machine&) { messages.push_back(zone1()); };
  }
  void saveAs(const std::string& name) {
    // The 15 backspaces clear a name left in the entry from an earlier save; even C:ABCDEFGH.TMT
    // has only 14 characters. 13 is Enter, the left click answers the question with yes, and the
    // right click closes the box.
    host.clickAt(58, 1).clickAt(61, 4).keys(std::vector<int>(15, 8)).type(name).keys({13});
    host.click(pc::Button::Left).click(pc::Button::Right);
  }
  std::vector<std::string> messages;
};

TEST_F(FatEditorSave, ALockedImageFailsTheSaveWithItsReasonThenTakesIt) {
  const fs::path image = drive.path() / "a.img";
  ASSERT_TRUE(mmetest::makeImage(image, floppy()));
  std::string message;
  ASSERT_TRUE(mapImage(machine.disk, image, floppy(), message)) << message;
  const int other = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  // Byte 101 here, where the test of the disk services locks byte 201: either of them must stop a
  // save.
  lock.l_start = 101;
  lock.l_len = 1;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
  saveAs("MENU");
  // Closing the descriptor drops its lock. It happens as a step of the script, between the two
  // saves; closed directly here, the lock would be gone before run() starts the first save.
  host.check([&](pc::Machine&) { ::close(other); });
  saveAs("MENU");
  run();
  // Looked for as two neighbours in the list: the general message first, then the image's reason.
  const std::vector<std::string> refused = {"Disk I/O Error, Abort Save",
                                            "the image is in use (an emulator's lock)"};
  EXPECT_NE(std::search(messages.begin(), messages.end(), refused.begin(), refused.end()),
            messages.end())
      << ::testing::PrintToString(messages);
  std::vector<uint8_t> text;
  ASSERT_TRUE(mmetest::mcopyOut(image, floppy(), "MENU.TMT", text));
  EXPECT_EQ(std::string(text.begin(), text.end()), mme::menuTextBytes(editor->doc));
}

}  // namespace

namespace {

// --drive X=IMAGE: an image whose volume is found, the partition named after '@'; an error
// line for a file that holds no volume or a partition that is none; a later option for the
// drive wins.
TEST(FatDriveOption, ImagesAndTheirPartitions) {
  mmetest::TempDir dir;
  const fs::path floppyImage = dir.path() / "a.img", disk = dir.path() / "hd.img";
  ASSERT_TRUE(mmetest::makeImage(floppyImage, floppy()));
  ASSERT_TRUE(mmetest::makeImage(disk, mmetest::imageKinds()[3]));
  // The file is longer than a boot sector, so it is turned down for what it holds and not for its
  // length.
  dir.write("notes.txt", std::string(4096, 'x'));
  auto r = term::parseOptions({"--drive", "a=" + floppyImage.string(), "--drive",
                               "C=" + disk.string() + "@1", "--drive", "D=" + disk.string()});
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.options.images.size(), 3u);
  EXPECT_EQ(r.options.images[0].drive, 0);
  EXPECT_EQ(r.options.images[1].partition, 1);
  EXPECT_EQ(r.options.images[1].file, disk);
  EXPECT_EQ(r.options.images[2].partition, 0) << "the first FAT partition";
  // The later value is a folder, so C: has to leave the list of images and appear among the
  // drives.
  r = term::parseOptions({"--drive", "C=" + floppyImage.string(), "--drive", "C=."});
  EXPECT_TRUE(r.options.images.empty()) << "the later option for C: wins";
  EXPECT_EQ(r.options.drives.size(), 1u);
  const std::string notes = (dir.path() / "notes.txt").string();
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"C=" + notes, "no FAT boot sector"},
      {"C=" + notes + "@1", "the image has no partition table"},
      {"C=" + disk.string() + "@2", "partition 2 holds no FAT volume"},
      {"C=" + floppyImage.string() + "@1", "the image is one volume, with no partition table"},
  };
  for (const auto& [value, reason] : bad) {
    // Each value is parsed alone, so the error can only come from that row.
    r = term::parseOptions({"--drive", value});
    EXPECT_NE(r.error.find(reason), std::string::npos) << value << ": " << r.error;
  }
}

// A damaged image is named as read-only before the editor starts.
TEST(FatDriveOption, ADamagedImageIsNamedBeforeTheStart) {
  mmetest::TempDir dir;
  const fs::path image = dir.path() / "a.img";
  ASSERT_TRUE(mmetest::makeImage(image, floppy()));
  std::vector<uint8_t> bytes = mmetest::readBytes(image);
  setFat12(bytes, 2, 2);  // a chain that loops, though no file has it
  setFat12(bytes, 3, 2);  // and one that joins it: cross-linked
  mmetest::writeBytes(image, bytes);
  // Damage is no error of the options: parsing succeeds, and the notice is made from the parsed
  // options in a separate call.
  const auto r = term::parseOptions({"--drive", "A=" + image.string()});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(term::imageDriveNotices(r.options),
            std::vector<std::string>{"mme: A: " + image.string() +
                                     ": the image is damaged: two chains are cross-linked at "
                                     "cluster 2; the drive is read-only"});
}

}  // namespace
