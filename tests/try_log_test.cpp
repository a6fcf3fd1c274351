// The try-out's log on its own: its cap, the open streams it takes, what it replaces.
#include "term/try_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

// A log at its cap ends with one line saying so; what comes after is dropped, and the log
// has not failed.
TEST(TryLogTest, ALogAtItsCapEndsWithOneLineAndGoesOnWithoutFailing) {
  mmetest::TempDir dir;
  term::TryLog log(30);
  std::string error;
  ASSERT_TRUE(log.open((dir.path() / "try.log").string(), "", error)) << error;
  for (int i = 0; i < 10; ++i) log.add("line " + std::to_string(i));
  EXPECT_TRUE(log.flush());
  log.add("after the cap");
  EXPECT_TRUE(log.close()) << log.failure();
  EXPECT_EQ(dir.read("try.log"), "line 0\nline 1\nline 2\nline 3\n" + term::capLine(30) + "\n");
  EXPECT_EQ(term::capLine(term::TryLog::kDefaultCap),
            "(the log stops here, at its limit of 64 MiB; the try-out went on)");
}

// Lines are kept until the round's flush, then written together.
TEST(TryLogTest, LinesAreWrittenAtTheFlush) {
  mmetest::TempDir dir;
  term::TryLog log;
  std::string error;
  ASSERT_TRUE(log.open((dir.path() / "try.log").string(), "", error)) << error;
  log.add("one");
  log.add("two");
  EXPECT_EQ(dir.read("try.log"), "");
  EXPECT_TRUE(log.flush());
  EXPECT_EQ(dir.read("try.log"), "one\ntwo\n");
}

// /dev/fd/N is the open stream itself: here a pipe, written as it is.
TEST(TryLogTest, AnOpenStreamIsWrittenAsItIs) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    term::TryLog log;
    std::string error;
    ASSERT_TRUE(log.open("/dev/fd/" + std::to_string(fds[1]), "", error)) << error;
    log.add("into the pipe");
    EXPECT_TRUE(log.close());
  }
  ::close(fds[1]);
  char buffer[64] = {};
  EXPECT_EQ(::read(fds[0], buffer, sizeof buffer - 1), 14);
  EXPECT_STREQ(buffer, "into the pipe\n");
  ::close(fds[0]);
  term::TryLog closed;
  std::string error;
  EXPECT_FALSE(closed.open("/dev/fd/" + std::to_string(fds[1]), "", error));
  EXPECT_EQ(error, "/dev/fd/" + std::to_string(fds[1]) + ": cannot write (Bad file descriptor)");
}

// A link named as the log is replaced by the log, its target left alone; a file replaced keeps
// its own mode.
TEST(TryLogTest, ALinkIsReplacedAndAFileKeepsItsMode) {
  mmetest::TempDir dir;
  dir.write("target", "kept");
  ::chmod((dir.path() / "target").c_str(), 0600);
  fs::create_symlink("target", dir.path() / "link.log");
  dir.write("own.log", "old");
  ::chmod((dir.path() / "own.log").c_str(), 0640);
  for (const char* name : {"link.log", "own.log"}) {
    term::TryLog log;
    std::string error;
    ASSERT_TRUE(log.open((dir.path() / name).string(), "", error)) << error;
    log.add(name);
    EXPECT_TRUE(log.close());
    EXPECT_EQ(dir.read(name), std::string(name) + "\n");
  }
  EXPECT_EQ(dir.read("target"), "kept");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "link.log")));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "own.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3) << "nothing left beside";
}

}  // namespace
