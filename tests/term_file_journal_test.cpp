// The terminal host's journal files on their own: the write that waits out the second after
// the last, the lock that gives a second run the next journal, what a start finds, and the
// folders it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/editor_fixture.h"
#include "term/file_journal.h"

namespace {

namespace fs = std::filesystem;
using term::FileJournal;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int entries(const fs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(FileJournal, WritesAtOnceThenAtMostOnceASecondAndAllThatWaitsAtTheEnd) {
  mmetest::TempDir state;
  const fs::path folder = state.path() / "mme";
  {
    FileJournal j(folder, "place");
    ASSERT_TRUE(j.usable());
    EXPECT_EQ(j.keptBefore(), "");
    j.keep("one");
    EXPECT_EQ(j.millisecondsUntilDue(), -1) << "the first change is written at once";
    EXPECT_NE(fileBytes(j.path()).find("one"), std::string::npos);
    j.keep("two");
    j.keep("three");
    const int due = j.millisecondsUntilDue();
    EXPECT_GT(due, 0);
    EXPECT_LE(due, 1000);
    EXPECT_NE(fileBytes(j.path()).find("one"), std::string::npos) << "not yet";
    j.writeIfDue();
    EXPECT_EQ(fileBytes(j.path()).find("three"), std::string::npos) << "not due yet";
  }
  FileJournal next(folder, "place");
  EXPECT_EQ(next.keptBefore(), "three") << "the last change, written at the end";
}

TEST(FileJournal, ItsWaitEndsWithinTheSecond) {
  mmetest::TempDir state;
  FileJournal j(state.path(), "place");
  j.keep("one");
  j.keep("two");
  std::this_thread::sleep_for(std::chrono::milliseconds(j.millisecondsUntilDue()));
  EXPECT_EQ(j.millisecondsUntilDue(), 0);
  j.writeIfDue();
  EXPECT_EQ(j.millisecondsUntilDue(), -1);
  EXPECT_NE(fileBytes(j.path()).find("two"), std::string::npos);
}

TEST(FileJournal, DiscardLeavesNothingAndNothingWaits) {
  mmetest::TempDir state;
  {
    FileJournal j(state.path(), "place");
    j.keep("one");
    j.keep("two");
    j.discard();
    EXPECT_EQ(j.millisecondsUntilDue(), -1);
    EXPECT_FALSE(fs::exists(j.path()));
  }
  EXPECT_EQ(entries(state.path()), 0) << "no journal, no lock file";
  FileJournal next(state.path(), "place");
  EXPECT_EQ(next.keptBefore(), "");
}

// A second run on the place gets the next journal; once the first is gone, a start takes
// the journal that holds work before an empty one.
TEST(FileJournal, EachRunHoldsAJournalOfItsOwn) {
  mmetest::TempDir state;
  auto first = std::make_unique<FileJournal>(state.path(), "place");
  first->keep("first's");
  auto second = std::make_unique<FileJournal>(state.path(), "place");
  ASSERT_TRUE(second->usable());
  EXPECT_NE(second->path(), first->path());
  EXPECT_EQ(second->keptBefore(), "") << "the first's work is in use";
  FileJournal other(state.path(), "another place");
  EXPECT_EQ(other.keptBefore(), "");
  first.reset();
  FileJournal third(state.path(), "place");
  EXPECT_EQ(third.keptBefore(), "first's");
  second->keep("second's");
  second.reset();
  FileJournal fourth(state.path(), "place");
  EXPECT_EQ(fourth.keptBefore(), "second's");
}

TEST(FileJournal, EveryJournalOfAPlaceHeldLeavesNoneToKeep) {
  mmetest::TempDir state;
  std::vector<std::unique_ptr<FileJournal>> runs;
  for (int i = 0; i < term::kJournalsPerPlace; ++i) {
    runs.push_back(std::make_unique<FileJournal>(state.path(), "place"));
    ASSERT_TRUE(runs.back()->usable()) << i;
  }
  FileJournal oneMore(state.path(), "place");
  EXPECT_FALSE(oneMore.usable());
  oneMore.keep("lost");  // does nothing, and says nothing
}

// Another place's journal under the same name (or a damaged one) is handed over whole,
// so that the editor finds it unreadable, never someone else's work.
TEST(FileJournal, AJournalOfAnotherPlaceIsNotTakenForWork) {
  mmetest::TempDir state;
  std::string file;
  {
    FileJournal j(state.path(), "place");
    j.keep("work");
    file = j.path().filename().string();
  }
  std::string bytes = fileBytes(state.path() / file);
  bytes.replace(bytes.find("place"), 5, "plaice");
  std::ofstream(state.path() / file, std::ios::binary) << bytes;
  FileJournal j(state.path(), "place");
  EXPECT_EQ(j.keptBefore(), bytes);
}

TEST(FileJournal, RefusesAFolderThatIsNotTheUsersOwnDirectory) {
  mmetest::TempDir state;
  fs::create_directory(state.path() / "real");
  fs::create_directory_symlink(state.path() / "real", state.path() / "link");
  std::ofstream(state.path() / "file") << "x";
  for (const fs::path& p :
       {state.path() / "link", state.path() / "file", fs::path("relative/mme"), fs::path()}) {
    FileJournal j(p, "place");
    EXPECT_FALSE(j.usable()) << p;
  }
  if (::geteuid() == 0) {  // a folder of another user's, where root can make one
    fs::create_directory(state.path() / "theirs");
    ASSERT_EQ(::chown((state.path() / "theirs").c_str(), 1234, 1234), 0);
    FileJournal j(state.path() / "theirs", "place");
    EXPECT_FALSE(j.usable());
  }
  // A folder of the user's own with wider modes is made the user's alone.
  fs::create_directory(state.path() / "wide");
  ::chmod((state.path() / "wide").c_str(), 0755);
  FileJournal j(state.path() / "wide", "place");
  EXPECT_TRUE(j.usable());
  struct stat st {};
  ASSERT_EQ(::stat((state.path() / "wide").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
}

TEST(FileJournal, TheFolderIsTheStateHomesOrTheHomes) {
  EXPECT_EQ(term::journalFolder("/s", "/h"), fs::path("/s/mme"));
  EXPECT_EQ(term::journalFolder(nullptr, "/h"), fs::path("/h/.local/state/mme"));
  EXPECT_EQ(term::journalFolder("relative", "/h"), fs::path("/h/.local/state/mme"));
  EXPECT_EQ(term::journalFolder("", nullptr), fs::path());
}

}  // namespace
