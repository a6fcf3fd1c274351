// mme --try on a pseudo-terminal: the worked example played with the mouse and logged, and
// images refused before the terminal is taken.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/menu_documents.h"
#include "support/pty_session.h"

namespace {

using mmetest::ProgramRun;
using mmetest::PtySession;
using mmetest::runWithoutTerminal;

const std::string kExample = std::string(MME_TEST_DATA) + "/example.TMU";

// Reads a fixture as a string so it can be compared with what TempDir reads back. The braces pick
// the constructor from a range, so zero bytes in a compiled image are kept, not taken as an end.
std::string fixtureText(const std::string& name) {
  const std::vector<uint8_t> bytes = mmetest::readFixture(name);
  return {bytes.begin(), bytes.end()};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(TryOutEndToEnd, PlaysTheWorkedExampleAndLogsWhatItSends) {
  mmetest::TempDir dir;
  const std::string log = (dir.path() / "try.log").string();
  PtySession s({"--try", kExample, "--try-log", log});
  // Input is sent once both signs are there: the alternate screen taken and the status row drawn.
  // A click sent before that could reach mme while it is still setting the terminal up.
  ASSERT_TRUE(s.waitFor("the try-out's status row", [&] {
    return s.vt.altScreen && has(s.vt.rowText(24), " Trying ");
  })) << s.vt.rowText(24);

  s.send(mmetest::sgrClick(40, 12));
  ASSERT_TRUE(s.waitForText(13, 30, "║ Main ║"));
  // Options start three lines below the top of the box: Main stands at row 12, so Save is on row
  // 15 and Quit on row 16.
  s.send(mmetest::sgrClick(33, 15));  // Save
  ASSERT_TRUE(s.waitForTextOnRow(22, "^PGUP [F2]"));
  s.send(mmetest::sgrClick(33, 16));  // Quit, from Main opened again
  ASSERT_TRUE(s.waitForTextOnRow(22, "'q' [CR]"));
  s.send(mmetest::sgrClick(33, 16, 1));  // the middle button: none in the worked example
  // SGR reports count from 1, so 35;17 is cell 34,16, one right of the Quit click at 33,16. The 8
  // mickeys fire Rt_Active once at its distance of 5 and leave 3 over, so the log shows no count.
  s.send("\x1b[<35;35;17M");             // one cell right: Rt_Active, 8 mickeys of 5
  ASSERT_TRUE(s.waitForTextOnRow(22, "[RGT]"));

  s.send("q");
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  mmetest::expectTerminalGivenBack(s);
  // The log is read after mme has ended, when its lines are written out. Save gives two lines, its
  // keys and its follow action, and the middle click gives none because its slot is empty.
  EXPECT_EQ(
      dir.read("try.log"),
      "Lt_Btn: open menu 1 \"Main\" at 30,12\n"
      "option 1 \"Save\" of menu 1: send ^PGUP [F2]\n"
      "option 1 \"Save\" of menu 1: open menu 1 \"Main\" at 30,12\n"
      "option 2 \"Quit\" of menu 1: send 'q' [CR]\n"
      "option 2 \"Quit\" of menu 1: state Mid_Btn none, Lt_Active macro 3, Rt_Active macro 4\n"
      "Rt_Active: send [RGT] (macro 4)\n");
}

TEST(TryOutEndToEnd, MalformedImageIsRefusedBeforeTheScreenIsTaken) {
  mmetest::TempDir dir;
  std::vector<uint8_t> bytes = mmetest::readFixture("example.TMU");
  bytes[21] = 2;  // box width 2
  dir.write("BAD.TMU", std::string(bytes.begin(), bytes.end()));
  const std::string bad = (dir.path() / "BAD.TMU").string();
  // A log is asked for as well, so that the last check can tell that the image is judged before
  // the log is created.
  PtySession s({"--try", bad, "--try-log", (dir.path() / "try.log").string()});
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The 6 counts "mme: " before the path and the colon after it.
  EXPECT_EQ(mmetest::trimRight(s.vt.rowText(0)).substr(0, 6 + bad.size()), "mme: " + bad + ":");
  // A long temporary path makes the message wrap at the right edge, so the rows are joined with
  // nothing between them before the search.
  const std::string message = s.vt.rowText(0) + s.vt.rowText(1);
  EXPECT_TRUE(has(message, "offset 21: box width 2 outside 4-29")) << message;
  EXPECT_EQ(mmetest::trimRight(s.vt.rowText(2)), "") << "one line";
  mmetest::expectTerminalGivenBack(s);
  EXPECT_FALSE(dir.exists("try.log")) << "nothing is created for a refused image";
}

TEST(TryOutEndToEnd, RefusalsAreOneLineAndStatus1) {
  mmetest::TempDir dir;
  // Ten zero bytes end inside the header, so the fault is reported at offset 10, where the bytes
  // run out.
  dir.write("CUT.TMU", std::string(10, '\0'));
  const struct {
    std::string arguments;
    std::string message;
  } kCases[] = {
      {"--try " + (dir.path() / "CUT.TMU").string(),
       "not a well-formed image: offset 10: the image ends inside its header"},
      {"--try " + (dir.path() / "NONE.TMU").string(), "NONE.TMU: cannot read ("},
      {"--try /dev/zero", "/dev/zero: too large (over 65535 bytes"},
      {"--try " + kExample, "mme: --try needs a terminal on standard input and output"},
  };
  // The first three cases get their image's own message although there is no terminal either, so
  // the image has to be judged before the terminal. /dev/zero has no end, so that case also needs
  // the reader to stop at its size limit.
  for (const auto& c : kCases) {
    // The order of the redirections matters: standard error goes to the captured output first,
    // then standard output is thrown away. The other way round both would be lost.
    const ProgramRun r = runWithoutTerminal(c.arguments + " 2>&1 >/dev/null");
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << c.arguments;
    EXPECT_TRUE(has(r.output, c.message)) << c.arguments << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
}

// Without a terminal nothing is opened: a log named like the image, a read-only one or a new
// one is left exactly as it was.
TEST(TryOutEndToEnd, ARefusedStartLeavesTheLogAsItWas) {
  mmetest::TempDir dir;
  const std::string image = fixtureText("example.TMU");
  dir.write("K.TMU", image);
  dir.write("RO.LOG", "kept");
  ::chmod((dir.path() / "RO.LOG").c_str(), 0444);
  const std::string k = (dir.path() / "K.TMU").string();
  // The first log is the image itself, so opening it for writing too early would empty the very
  // file being tried.
  for (const std::string& log :
       {k, (dir.path() / "RO.LOG").string(), (dir.path() / "NEW.LOG").string()}) {
    std::string args = "--try " + k;
    args.append(" --try-log ").append(log).append(" 2>&1");
    const ProgramRun r = runWithoutTerminal(args);
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << log;
    EXPECT_TRUE(has(r.output, "--try needs a terminal")) << r.output;
  }
  EXPECT_EQ(dir.read("K.TMU"), image);
  EXPECT_EQ(dir.read("RO.LOG"), "kept");
  EXPECT_FALSE(dir.exists("NEW.LOG"));
}

// On a terminal, a log that is the image, is no regular file or is read-only is refused in
// one line before the terminal is taken, and left as it was.
TEST(TryOutEndToEnd, ALogThatMayNotBeWrittenIsRefusedBeforeTheScreenIsTaken) {
  mmetest::TempDir dir;
  const std::string image = fixtureText("example.TMU");
  dir.write("K.TMU", image);
  // A hard link is the same file under a second name, so comparing the two paths as text would not
  // find it out.
  std::filesystem::create_hard_link(dir.path() / "K.TMU", dir.path() / "SAME.TMU");
  dir.write("RO.LOG", "kept");
  ::chmod((dir.path() / "RO.LOG").c_str(), 0444);
  std::filesystem::create_directory(dir.path() / "DIR.LOG");
  const auto at = [&](const char* name) { return (dir.path() / name).string(); };
  const struct {
    std::string log;
    std::string message;
  } kCases[] = {
      {at("K.TMU"), "K.TMU: --try-log would write over the image it tries"},
      {at("SAME.TMU"), "SAME.TMU: --try-log would write over the image it tries"},
      {at("RO.LOG"), "RO.LOG: cannot write (read-only)"},
      {at("DIR.LOG"), "DIR.LOG: cannot write (not a regular file)"},
      {at("no/try.log"), "try.log: cannot write (No such file or directory)"},
      {"/dev/full", "/dev/full: cannot write (not a regular file)"},
      {"/dev/stdout", "/dev/stdout: cannot write (it is a terminal, where the try-out draws)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.log);
    PtySession s({"--try", at("K.TMU"), "--try-log", c.log});
    const int status = s.waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The longer messages can wrap over three rows, so three are joined.
    const std::string message = s.vt.rowText(0) + s.vt.rowText(1) + s.vt.rowText(2);
    EXPECT_TRUE(has(message, c.message)) << message;
    mmetest::expectTerminalGivenBack(s);
  }
  EXPECT_EQ(dir.read("K.TMU"), image);
  EXPECT_EQ(dir.read("RO.LOG"), "kept");
}

// A log that fills up (here a file size limit of 200 bytes) ends the try-out: the terminal
// is given back, then the message, and the status is 1.
TEST(TryOutEndToEnd, ALogThatCannotBeWrittenEndsTheTryOutWithStatus1) {
  mmetest::TempDir dir;
  const std::string log = (dir.path() / "try.log").string();
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  // Just the soft limit is lowered. The hard limit stays, which is what lets this process raise
  // its own limit again below.
  limited.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // mme inherits the limit in force when it is started, so the session has to begin between the
  // two calls. The limit is put back at once, since it would also hold for files the test program
  // writes.
  PtySession s({"--try", kExample, "--try-log", log});
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ASSERT_TRUE(s.waitFor("the try-out's status row",
                        [&] { return s.vt.altScreen && has(s.vt.rowText(24), " Trying "); }));
  // Main opened and closed again: two lines each round trip, until the log is full.
  for (int round = 0; round < 10; ++round) {
    s.send(mmetest::sgrClick(40, 12));
    // Either outcome ends the wait, because the full log may stop mme at an opening or at a
    // closing. The alternate screen being gone is the sign that it has ended.
    if (!s.waitFor("Main open, or the try-out ended",
                   [&] { return !s.vt.altScreen || s.vt.rowText(13, 30, 8) == "║ Main ║"; }))
      break;
    s.send(mmetest::sgrClick(40, 12, 2));
    if (!s.waitFor("Main closed, or the try-out ended",
                   [&] { return !s.vt.altScreen || s.vt.rowText(13, 30, 8) != "║ Main ║"; }))
      break;
    if (!s.vt.altScreen) break;
  }
  const int status = s.waitForExit();
  // Writing past the size limit raises SIGXFSZ, which kills a process by default. A normal exit
  // here shows that mme got the write error instead and could report it.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  mmetest::expectTerminalGivenBack(s);
  const std::string screen = s.vt.rowText(0) + s.vt.rowText(1);
  EXPECT_TRUE(has(screen, "try.log: cannot write (File too large)")) << screen;
  EXPECT_LE(dir.read("try.log").size(), 200u);
}

}  // namespace
