// mme itself under a pseudo-terminal, its screen read by a terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// All three colour bytes are equal, so the comparison does not depend on their order.
constexpr uint32_t kLightGrey = 0xAAAAAA;
using mmetest::ProgramRun;
using mmetest::PtySession;
using mmetest::runWithoutTerminal;

bool has(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// All three signs are needed together: the alternate screen and mouse reports could be on before
// anything is drawn. Cell 40, 12 is the middle of 80 x 25, so this holds only until the pointer is
// moved.
bool mainScreenShown(const mmetest::EmulatedTerminal& vt) {
  // The pointer stands in the middle of the screen at start-up, drawn inverted.
  return vt.altScreen && vt.mouseMode != 0 && vt.cell(40, 12).bg == kLightGrey;
}

// Every cell of the main screen has a black background; the highlight bar and the pointer
// invert it to light grey.
bool inverted(const mmetest::EmulatedTerminal& vt, int col, int row) {
  return vt.cell(col, row).bg == kLightGrey;
}

TEST(TermEndToEnd, MainScreenAppearsAndFileLightsUnderTheMouse) {
  PtySession s;
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }))
      << s.vt.rowText(12);

  // 35 is 32 for motion plus 3 for no button held.
  s.send("\x1b[<35;56;1M");  // hover over cell 55, 0: the File compartment
  const std::string hint = "Disk I/O or End of Menu Editing";
  // The text helpers take the row first, then the column; cell() and inverted() take the column
  // first.
  ASSERT_TRUE(s.waitForText(24, 9, hint));
  // Four cells, one for each letter of File. The checks on 56 and 61 below then prove that the bar
  // is no wider.
  ASSERT_TRUE(s.waitFor("File lit", [&] {
    return inverted(s.vt, 57, 1) && inverted(s.vt, 58, 1) && inverted(s.vt, 59, 1) &&
           inverted(s.vt, 60, 1);
  }));
  EXPECT_FALSE(inverted(s.vt, 56, 1));
  EXPECT_FALSE(inverted(s.vt, 61, 1));
  EXPECT_TRUE(inverted(s.vt, 55, 0)) << "the pointer";
  EXPECT_FALSE(inverted(s.vt, 40, 12)) << "the pointer left the middle";

  s.send("\x1b[<35;2;1M");  // away again: the hints clear
  ASSERT_TRUE(s.waitForNoTextOnRow(24, "Disk"));
  EXPECT_FALSE(inverted(s.vt, 57, 1));
}

TEST(TermEndToEnd, SmallTerminalShowsANoticeAndResizingBackRedraws) {
  PtySession s;
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }));
  s.resize(60, 20);
  ASSERT_TRUE(s.waitForTextOnRow(0, "80 x 25"));
  // Cell 40, 12 still lies inside 60 x 20, so a light grey background there would mean that the
  // main screen was left standing.
  EXPECT_FALSE(inverted(s.vt, 40, 12));
  s.resize(80, 25);
  // No mouse input was sent, so the pointer is expected in the middle again.
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }))
      << s.vt.rowText(0);
  EXPECT_FALSE(has(s.vt.rowText(0), "80 x 25"));
}

TEST(TermEndToEnd, SigtermGivesTheTerminalBack) {
  PtySession s;
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }));
  termios during{};
  tcgetattr(s.slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while running";

  // Sent straight to the process: with ISIG off, the terminal makes no signals from keys.
  kill(s.pid(), SIGTERM);
  const int status = s.waitForExit();
  // The program must die of the signal itself, so that its parent sees SIGTERM and not an ordinary
  // exit code.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);

  mmetest::expectTerminalGivenBack(s);
}

TEST(TermEndToEnd, WithoutATerminalTheMouseIsMissing) {
  const ProgramRun r = runWithoutTerminal("");
  EXPECT_EQ(r.output, "\n\n\aCannot find OlMouse\n\a");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << "a failure, not a success";
  // The order of the redirections matters: standard error is first pointed at the captured output,
  // then standard output is thrown away. The other way round both would be lost.
  const ProgramRun errors = runWithoutTerminal("2>&1 >/dev/null");
  EXPECT_EQ(errors.output, "mme: a terminal is needed on standard input and output\n");
}

TEST(TermEndToEnd, BadOptionsEndWithOneLineAndStatus2) {
  for (const std::string args :
       {"--bogus", "--drive", "--drive D:/tmp", "--drive D=/no/such/dir"}) {
    const ProgramRun r = runWithoutTerminal(args + " 2>&1 >/dev/null");
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << args;
    // Counting line ends catches a missing message as well as one with usage text after it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << ": " << r.output;
  }
}

TEST(TermEndToEnd, HelpAndVersion) {
  const ProgramRun version = runWithoutTerminal("--version");
  EXPECT_EQ(version.output, "mme 1.30\n");
  EXPECT_EQ(WEXITSTATUS(version.status), 0);
  const ProgramRun help = runWithoutTerminal("--help");
  EXPECT_TRUE(has(help.output, "--drive X=DIR")) << help.output;
  EXPECT_TRUE(has(help.output, "Ctrl+C twice")) << help.output;
  EXPECT_EQ(WEXITSTATUS(help.status), 0);
}

// The terminal delivers Alt+Backspace (Esc DEL) and Ctrl+Y to the main screen's undo and redo.
TEST(TermEndToEnd, AltBackspaceUndoesAndCtrlYRedoes) {
  PtySession s;
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }));
  // Column and row, counted from 0: column 75 lies inside the five-wide number that starts at
  // column 73.
  s.send(mmetest::sgrClick(75, 20));             // the Y sensitivity
  ASSERT_TRUE(s.waitForTextOnRow(21, "Y_SEN"));  // the entry box
  s.send("12\r");
  // The number is set to the right in its field, so the spaces are part of what is compared.
  ASSERT_TRUE(s.waitForText(20, 73, "   12"));
  s.send("\x1b\x7f");
  ASSERT_TRUE(s.waitForText(24, 9, "Undo: Set Y sensitivity"));
  // 10 is the value from before the entry, so the undo must bring back the number on the screen
  // and not only show its hint.
  ASSERT_TRUE(s.waitForText(20, 73, "   10"));
  s.send("\x19");
  ASSERT_TRUE(s.waitForText(24, 9, "Redo: Set Y sensitivity"));
  ASSERT_TRUE(s.waitForText(20, 73, "   12"));
}

}  // namespace
