/*
 * These tests drive pc::Disk against a temporary host directory mapped as a drive, and check what
 * DOS-style callers see as well as what lies on the host afterwards. Searches and opens go from an
 * 8.3 name to a host file whatever its case. A save goes through createReplacement, write and
 * close, then commitReplacements or discardReplacement, and a handle has to be closed before it
 * can be committed. Injected failures of creates, writes, renames and syncs show that a commit
 * which cannot finish puts the old files back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "pc/disk.h"
#include "support/editor_fixture.h"
#include "support/staged_save.h"

namespace {

// The search is bound to the area given to findFirst: findNext takes no argument and refills the
// same buffer, so the buffer must outlive the whole loop. A set hides a name that is listed twice,
// so a test about duplicates has to call findFirst and findNext itself.
std::set<std::string> findAll(pc::Disk& disk, const char* pattern) {
  std::set<std::string> names;
  uint8_t area[pc::kDtaSize];
  for (int rc = disk.findFirst(area, pattern, 0); rc == 0; rc = disk.findNext())
    names.insert(reinterpret_cast<const char*>(area + pc::kDtaNameOffset));
  return names;
}

// Members are destroyed in reverse order, so the disk goes before the directory it is mapped to.
struct DiskTest : ::testing::Test {
  mmetest::TempDir dir;
  pc::Disk disk;
  void SetUp() override { disk.mapDrive(2, dir.path()); }
};

// The names left out each break one condition: X.TM has another extension, long-name has nine
// characters before the dot, A.TMT.bak has two dots, and DIR.TMT is a directory while the search
// asks for attribute 0.
TEST_F(DiskTest, FindListsMatchingDosNamesUpperCased) {
  for (const char* name : {"notes.tmt", "Menu.TMT", "X.TM", "long-name.tmt", "A.TMT.bak", "b.tmt"})
    dir.write(name, "x");
  std::filesystem::create_directory(dir.path() / "DIR.TMT");
  EXPECT_EQ(findAll(disk, "*.TMT"), (std::set<std::string>{"NOTES.TMT", "MENU.TMT", "B.TMT"}));
}

// Both host files map to the one DOS name MENU.TMT, so the second must not come back from
// findNext. The search is then asked again with its drive unmapped, to show that its end does not
// depend on the mapping.
TEST_F(DiskTest, HostNamesDifferingOnlyInCaseAreListedOnce) {
  dir.write("menu.tmt", "12345");
  dir.write("MENU.TMT", "1");
  uint8_t area[pc::kDtaSize];
  ASSERT_EQ(disk.findFirst(area, "*.TMT", 0), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(area + pc::kDtaNameOffset), "MENU.TMT");
  EXPECT_EQ(disk.findNext(), -1);
  disk.unmapDrive(2);
  EXPECT_EQ(disk.findNext(), -1) << "a search that ran out stays out, whatever the drives do";
}

TEST_F(DiskTest, OpenLooksNamesUpCaseInsensitively) {
  dir.write("notes.tmt", "hello");
  const int h = disk.open("NOTES.TMT");
  ASSERT_GE(h, 0);
  char buf[8] = {};
  // Eight bytes are asked for and the file has five, so the short count marks the end of the file;
  // the zeroed buffer supplies the terminator for the string comparison.
  EXPECT_EQ(disk.read(h, buf, 8), 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(disk.close(h), 0);
  // A file written under a name that matches an existing host name takes its place.
  const int w = disk.createReplacement("NOTES.TMT");
  ASSERT_GE(w, 0);
  EXPECT_EQ(disk.write(w, "abc", 3), 3);
  disk.close(w);
  // Closing ends the writing, but the handle number still names the replacement until it is
  // committed or discarded.
  ASSERT_EQ(disk.commitReplacements(std::span(&w, 1)), 0);
  EXPECT_EQ(dir.read("notes.tmt"), "abc");
  // On a host that ignores case both spellings exist but are the same file, which equivalent()
  // lets pass; two separate files would fail.
  EXPECT_FALSE(dir.exists("NOTES.TMT") && dir.exists("notes.tmt") &&
               !std::filesystem::equivalent(dir.path() / "NOTES.TMT", dir.path() / "notes.tmt"));
}

TEST_F(DiskTest, NewFilesGetTheUpperCaseName) {
  const int h = disk.createReplacement("menu.tmu");
  ASSERT_GE(h, 0);
  disk.close(h);
  ASSERT_EQ(disk.commitReplacements(std::span(&h, 1)), 0);
  EXPECT_TRUE(dir.exists("MENU.TMU"));
}

TEST_F(DiskTest, ASizePast32BitsIsListedAsTheLargestSize) {
  dir.write("big.tmt", "");
  std::error_code ec;
  // The size is 4294967303, whose low 32 bits are 7, so plain truncation would list a tiny file.
  std::filesystem::resize_file(dir.path() / "big.tmt", (uint64_t{1} << 32) + 7, ec);  // sparse
  if (ec) GTEST_SKIP() << "no sparse file of 4 GiB here: " << ec.message();
  uint8_t area[pc::kDtaSize];
  ASSERT_EQ(disk.findFirst(area, "*.TMT", 0), 0);
  uint32_t size = 0;
  // The size is stored in four bytes from offset 26 of the area, lowest byte first, and is put
  // together bytewise so that neither alignment nor host byte order matters.
  for (int i = 0; i < 4; ++i) size |= uint32_t{area[26 + i]} << (8 * i);
  EXPECT_EQ(size, UINT32_MAX) << "not wrapped to 7";
}

// A refused selection must leave the current drive as it was, here the one mapped in SetUp.
TEST_F(DiskTest, UnmappedDriveCannotBeSelected) {
  EXPECT_LT(disk.selectDrive(1), 0);
  EXPECT_EQ(disk.currentDrive(), 2);
  EXPECT_GE(disk.selectDrive(2), 0);
}

TEST_F(DiskTest, NamesThatAreNoDosNamesAreRefused) {
  // The list covers an empty name, path separators, a missing stem, a second dot, nine characters
  // before the dot, four after it, a drive prefix, a space and a wildcard. Create and open must
  // refuse each one too, not just the validity check.
  for (const char* name : {"", "../X.TMT", "A/B.TMT", "..", ".TMT", "A.B.C", "NINECHARS.TMT",
                           "A.TMTX", "C:MENU.TMT", "A B.TMT", "A*.TMT", "A\\B"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(pc::isValidDosName(name));
    EXPECT_LT(disk.createReplacement(name), 0);
    EXPECT_LT(disk.open(name), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(pc::isValidDosName("MENU.TMT"));
  EXPECT_TRUE(pc::isValidDosName("EIGHTCHR"));
}

// A question mark stands for one character, so ?.TMT misses AB.TMT. The pattern *.* also takes
// names without an extension, whereas * alone takes no name that has one.
TEST_F(DiskTest, PatternsMatchIn83Form) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"*.TMT", "MENU.TMT", true}, {"*.TMT", "X.TM", false}, {"*.TMT", "menu.tmt", true},
               {"?.TMT", "AB.TMT", false},  {"A?.*", "AB.C", true},   {"*.*", "NOEXT", true},
               {"*", "NOEXT", true},        {"*", "X.TMT", false}};
  for (const Case& c : cases)
    EXPECT_EQ(pc::dosPatternMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The create failure is used up by one call, so the second create succeeds. With a budget of 4
// bytes, writing 6 gives a short count of 4, and the next write gets nothing through: zero or an
// error are both accepted.
TEST_F(DiskTest, InjectedFaultsFailCreateAndWrites) {
  disk.failNextCreate();
  EXPECT_LT(disk.createReplacement("A.TMU"), 0);
  const int h = disk.createReplacement("A.TMU");
  ASSERT_GE(h, 0);
  disk.failWritesAfter(4);
  EXPECT_EQ(disk.write(h, "abcdef", 6), 4);
  EXPECT_LT(disk.write(h, "g", 1), 1);
  disk.discardReplacement(h);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Until the commit, readers find the old contents and the search shows one file, although the new
// data is already on the host under a temporary name. The committed file keeps the host's own
// lower-case spelling.
TEST_F(DiskTest, AReplacementTakesItsTargetsPlaceOnlyWhenCommitted) {
  dir.write("menu.tmt", "old");
  const int h = disk.createReplacement("MENU.TMT");
  ASSERT_GE(h, 0);
  EXPECT_EQ(disk.write(h, "new", 3), 3);
  EXPECT_EQ(disk.close(h), 0);
  EXPECT_EQ(dir.read("menu.tmt"), "old");
  EXPECT_TRUE(findAll(disk, "*.*").count("MENU.TMT") == 1 && findAll(disk, "*.*").size() == 1)
      << "the temporary file is no DOS name";
  const int handles[] = {h};
  EXPECT_EQ(disk.commitReplacements(handles), 0);
  EXPECT_EQ(dir.read("menu.tmt"), "new");
  EXPECT_FALSE(dir.exists("MENU.TMT"));
  EXPECT_LT(disk.write(h, "x", 1), 0) << "the handle is gone";
}

TEST_F(DiskTest, ADiscardedReplacementLeavesNothing) {
  const int h = disk.createReplacement("NEW.TMU");
  ASSERT_GE(h, 0);
  disk.write(h, "x", 1);
  disk.discardReplacement(h);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(DiskTest, AFailedRenameOfACommitPutsEveryOldFileBack) {
  dir.write("A.TMU", "old image");
  dir.write("A.TMT", "old text");
  // Each of the two files takes two renames, old one aside and new one into place, which makes
  // four points of failure. At skip 3 the first three renames have been done and must all be
  // undone.
  for (int skip = 0; skip < 4; ++skip) {
    SCOPED_TRACE(skip);
    const auto handles = mmetest::stageNewFiles(disk);
    disk.failNextRename(skip);
    EXPECT_EQ(disk.commitReplacements(handles), -1);
    EXPECT_EQ(dir.read("A.TMU"), "old image");
    EXPECT_EQ(dir.read("A.TMT"), "old text");
    // Counting directory entries also catches temporary or moved-aside files that a rollback left
    // behind. Each round stages new files, since the failed commit has used up the previous
    // handles.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2);
  }
}

// Where the host cannot keep what a commit put in place (a browser's storage full), the old
// files stand again and the commit fails; where it can, it is asked once.
TEST_F(DiskTest, ACommitTheHostCannotKeepPutsEveryOldFileBack) {
  dir.write("A.TMU", "old image");
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    int asked = 0;
    std::string seen;
    // Set anew in each round because the lambda captures that round's local variables. It reads
    // the files while the commit is still undecided, which is the one moment that shows both new
    // files in place even when they are rolled back.
    disk.keepCommitsWith([&] {
      ++asked;
      seen = dir.read("A.TMU") + "+" + dir.read("A.TMT");
      return kept;
    });
    const auto handles = mmetest::stageNewFiles(disk);
    EXPECT_EQ(disk.commitReplacements(handles), kept ? 0 : -1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, "new image+new text") << "asked with both files in place";
    EXPECT_EQ(dir.read("A.TMU"), kept ? "new image" : "old image");
    // A.TMT did not exist before the save, so undoing the commit means removing it, not restoring
    // an older one.
    EXPECT_EQ(dir.exists("A.TMT"), kept);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, kept ? 2 : 1) << "no temporary file stays";
  }
}

// A refused commit also drops its temporary file, so the caller has nothing left to discard.
TEST_F(DiskTest, AReplacementOfAnOpenHandleIsRefused) {
  const int h = disk.createReplacement("A.TMU");
  const int handles[] = {h};
  EXPECT_EQ(disk.commitReplacements(handles), -1) << "still open: not complete";
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A step of the commit as the test writes it: "sync NAME", "rename FROM TO", "sync folder",
// "remove NAME".
std::string stepText(const pc::CommitStep& step) {
  switch (step.kind) {
    case pc::CommitStep::Kind::SyncFile:
      return "sync " + step.name;
    case pc::CommitStep::Kind::Rename:
      return "rename " + step.name + " " + step.to;
    case pc::CommitStep::Kind::SyncDirectory:
      return "sync folder";
    case pc::CommitStep::Kind::Remove:
      return "remove " + step.name;
    case pc::CommitStep::Kind::ImageWrite:
      return "write image";
  }
  return "?";
}

// The commit survives a power cut at any point: every new file's data is on the disk before
// its first rename, and the renames before any old file is removed.
TEST_F(DiskTest, TheCommitSyncsTheDataThenRenamesThenSyncsTheFolderThenRemoves) {
  dir.write("A.TMU", "old image");
  dir.write("A.TMT", "old text");
  std::vector<std::string> steps;
  disk.onCommitStep([&](const pc::CommitStep& step) { steps.push_back(stepText(step)); });
  const auto handles = mmetest::stageNewFiles(disk);
  EXPECT_TRUE(steps.empty()) << "nothing of the commit before it";
  ASSERT_EQ(disk.commitReplacements(handles), 0);
  // Data is synced before the renames, or a power cut could leave the final name on a file whose
  // contents never reached the disk. The folder is synced before the removals, or the old file
  // could be gone while its replacement's rename was lost. The old files are removed in the
  // reverse of the order in which they were moved aside.
  const std::vector<std::string> expected = {
      "sync .mmesave-0.tmp",
      "sync .mmesave-1.tmp",
      "rename A.TMU .mmesave-0.old",
      "rename .mmesave-0.tmp A.TMU",
      "rename A.TMT .mmesave-1.old",
      "rename .mmesave-1.tmp A.TMT",
      "sync folder",
      "remove .mmesave-1.old",
      "remove .mmesave-0.old",
  };
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(dir.read("A.TMU"), "new image");
  EXPECT_EQ(dir.read("A.TMT"), "new text");
}

// A sync the disk refuses (an I/O error) fails the commit before anything old is removed:
// the old files stand again and nothing is left beside them.
TEST_F(DiskTest, ARefusedSyncPutsEveryOldFileBack) {
  dir.write("A.TMU", "old image");
  dir.write("A.TMT", "old text");
  const char* const syncs[] = {"the image's data", "the text's data", "the folder"};
  // The first two syncs fail before any rename has happened, so dropping the new files is enough.
  // The third, the folder's, fails after all four renames, so both old files have to be moved
  // back.
  for (int skip = 0; skip < 3; ++skip) {
    SCOPED_TRACE(syncs[skip]);
    const auto handles = mmetest::stageNewFiles(disk);
    disk.failNextSync(skip);
    EXPECT_EQ(disk.commitReplacements(handles), -1);
    EXPECT_TRUE(disk.unrestoredCommit().empty());
    EXPECT_EQ(dir.read("A.TMU"), "old image");
    EXPECT_EQ(dir.read("A.TMT"), "old text");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  }
}

// A shield that notes when it is held, and what stood in the directory when it was taken.
struct RecordingShield final : pc::SaveShield {
  explicit RecordingShield(const std::filesystem::path& d) : dir(d) {}
  void hold() override {
    ++holds;
    held = true;
    filesWhenHeld = std::distance(std::filesystem::directory_iterator(dir), {});
  }
  void release() override { held = false; }
  std::filesystem::path dir;
  bool held = false;
  int holds = 0;
  // Stays at -1 until the first hold, so a shield that was never taken cannot be mistaken for one
  // taken over an empty directory.
  long filesWhenHeld = -1;
};

// The shield is held before a save's first file is created, through every step of the
// commit, and given back once no replacement is left, whichever way the save ends.
TEST_F(DiskTest, TheSaveShieldIsHeldFromTheFirstReplacementToTheCommitsEnd) {
  dir.write("A.TMU", "old image");
  dir.write("A.TMT", "old text");
  dir.write("RO.TMT", "read-only");
  ::chmod((dir.path() / "RO.TMT").c_str(), 0444);
  RecordingShield shield(dir.path());
  disk.setSaveShield(&shield);
  int stepsHeld = 0, steps = 0;
  // A held shield adds 1 and a released one adds 0, so the two totals agree only if it was held at
  // every step.
  disk.onCommitStep([&](const pc::CommitStep&) { ++steps, stepsHeld += shield.held; });

  EXPECT_LT(disk.createReplacement("RO.TMT"), 0);
  EXPECT_FALSE(shield.held) << "a refused replacement leaves nothing to shield";

  const int image = disk.createReplacement("A.TMU");
  // The three files are those written at the start; a temporary file made before the hold would
  // have made it four.
  EXPECT_EQ(shield.filesWhenHeld, 3) << "held before the temporary file was made";
  const int text = disk.createReplacement("A.TMT");
  disk.write(image, "new image", 9);
  disk.write(text, "new text", 8);
  disk.close(image);
  disk.close(text);
  EXPECT_TRUE(shield.held);
  const int handles[] = {image, text};
  EXPECT_EQ(disk.commitReplacements(handles), 0);
  EXPECT_EQ(steps, 9) << "two files synced, two moved aside, two put in place, the folder "
                         "synced, two old files removed";
  EXPECT_EQ(stepsHeld, steps);
  EXPECT_FALSE(shield.held);

  const int discarded = disk.createReplacement("B.TMU");
  EXPECT_TRUE(shield.held);
  disk.discardReplacement(discarded);
  EXPECT_FALSE(shield.held);

  const int failing = disk.createReplacement("A.TMU");
  disk.close(failing);
  // The first rename, moving the old file aside, succeeds, and the second fails with no A.TMU in
  // place. The rollback must bring back the text of the first commit, and the shield must be
  // released on this path as well.
  disk.failNextRename(1);
  const int one[] = {failing};
  EXPECT_EQ(disk.commitReplacements(one), -1);
  EXPECT_FALSE(shield.held) << "given back after the rollback";
  EXPECT_EQ(dir.read("A.TMU"), "new image");
}

// What a save that was killed leaves beside the files (a new file never put in place, an old
// one moved aside) is known by its name: no search lists it, and later saves leave it alone.
TEST_F(DiskTest, LeftoversOfAKilledSaveAreNeitherListedNorTouched) {
  dir.write(".mmesave-0.tmp", "new text never put in place");
  dir.write(".mmesave-0.old", "old text moved aside");
  dir.write(".mmesave-1.old", "old image moved aside");
  dir.write("A.TMT", "text");
  EXPECT_EQ(findAll(disk, "*.*"), (std::set<std::string>{"A.TMT"}));
  const int h = disk.createReplacement("A.TMT");
  disk.write(h, "new", 3);
  disk.close(h);
  const int handles[] = {h};
  EXPECT_EQ(disk.commitReplacements(handles), 0);
  EXPECT_EQ(dir.read("A.TMT"), "new");
  EXPECT_EQ(dir.read(".mmesave-0.tmp"), "new text never put in place");
  EXPECT_EQ(dir.read(".mmesave-0.old"), "old text moved aside");
  EXPECT_EQ(dir.read(".mmesave-1.old"), "old image moved aside");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
}

// Of case twins, the user's own file is the one a DOS name finds, though another user's twin
// comes first in byte order.
TEST_F(DiskTest, OfCaseTwinsTheUsersOwnFileIsFound) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
  dir.write("MINE.TMT", "another user's");
  dir.write("mine.tmt", "the user's");
  ASSERT_EQ(::chown((dir.path() / "MINE.TMT").c_str(), 65534, 65534), 0);
  const int h = disk.open("MINE.TMT");
  ASSERT_GE(h, 0);
  char buf[32] = {};
  // One byte less than the buffer is read, so the zero at its end survives as the terminator.
  disk.read(h, buf, sizeof buf - 1);
  disk.close(h);
  EXPECT_STREQ(buf, "the user's");
}

}  // namespace
