// A whole session in a terminal: save a file from the File box, then quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>

#include "support/editor_fixture.h"
#include "support/pty_session.h"

namespace {

using mmetest::PtySession;
using mmetest::sgrClick;
using mmetest::sgrMove;

// Input goes in as terminal mouse reports and typed bytes. Each step waits for the text that the
// previous one must bring up, because a click sent before its box is open would land on whatever
// is there at that moment.
TEST(SessionEndToEnd, SaveThenQuitWritesBothFilesAndGivesTheTerminalBack) {
  mmetest::TempDir dir;
  PtySession s({"--drive", "C=" + dir.path().string()});
  // The alternate screen must be in use first, or finding it left at the end would prove nothing.
  ASSERT_TRUE(s.waitFor("the main screen",
                        [&] { return s.vt.rowText(1, 57, 4) == "File" && s.vt.altScreen; }));

  s.send(sgrMove(58, 1) + sgrClick(58, 1));
  ASSERT_TRUE(s.waitForText(4, 59, "║ Save  ║"));
  s.send(sgrMove(62, 4) + sgrClick(62, 4));
  ASSERT_TRUE(s.waitForText(5, 62, "╔═══File═══╗"));
  s.send("menu\r");
  ASSERT_TRUE(s.waitForText(24, 9, "Are You Sure ? ( L_Btn/YES )"));
  EXPECT_EQ(s.vt.rowText(24, 55, 8), "MENU.TMT");
  // The same spot now answers the question: a left click means yes. The file names are looked for
  // only after the new name shows on the main screen.
  s.send(sgrClick(62, 4));
  ASSERT_TRUE(s.waitForText(1, 64, "C:MENU.TMT"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "MENU.TMT"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "MENU.TMU"));

  s.send(sgrMove(62, 6) + sgrClick(62, 6));
  ASSERT_TRUE(s.waitForText(24, 9, "Are You Sure ? ( L_Btn/Yes )"));
  s.send(sgrClick(62, 6));
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  mmetest::expectTerminalGivenBack(s);
}

}  // namespace

namespace {

// One input and the text that shows it was taken, somewhere on `row`.
struct Step {
  std::string input;
  // A negative row means that the text may appear on any row from 0 to 24.
  int row;
  std::string shown;
};

struct SignalCase {
  const char* where;
  std::vector<Step> steps;
  int signal;
};

// Each case starts a new editor, walks it to the wanted place and sends the signal. The process
// must then die of that very signal, so its parent learns the true cause, and must still have put
// the terminal back.
TEST(SessionEndToEnd, EverySignalGivesTheTerminalBackWhereverTheSessionIs) {
  // Steps build on each other: the Save entry clicked by entryBox exists only while the File box
  // is open, and recorder likewise needs macroBox before it.
  const Step fileBox{sgrMove(58, 1) + sgrClick(58, 1), 3, "║ Load  ║"};
  const Step entryBox{sgrMove(62, 4) + sgrClick(62, 4), 5, "╔═══File═══╗"};
  const Step macroBox{sgrMove(2, 16) + sgrClick(2, 16), 18, "║ Modify ║"};
  const Step recorder{sgrMove(9, 18) + sgrClick(9, 18), -1, "Define Macro"};
  const std::vector<SignalCase> cases = {
      {"main screen", {}, SIGHUP},
      {"File box open", {fileBox}, SIGTERM},
      {"File box open", {fileBox}, SIGSEGV},
      {"entry box open", {fileBox, entryBox}, SIGINT},
      {"key recorder open", {macroBox, recorder}, SIGTERM},
      {"key recorder open", {macroBox, recorder}, SIGABRT},
      {"main screen", {}, SIGUSR1},
      {"File box open", {fileBox}, SIGUSR2},
      {"entry box open", {fileBox, entryBox}, SIGPIPE},
      {"main screen", {}, SIGALRM},
      {"key recorder open", {macroBox, recorder}, SIGXCPU},
      {"File box open", {fileBox}, SIGVTALRM},
      {"entry box open", {fileBox, entryBox}, SIGPROF},
      {"main screen", {}, SIGSYS},
      {"key recorder open", {macroBox, recorder}, SIGRTMIN},
      {"main screen", {}, SIGRTMAX},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(std::string(c.where) + ", signal " + std::to_string(c.signal));
    // Declared before the session, so it is destroyed after it and the drive's directory outlives
    // the editor's session object.
    mmetest::TempDir dir;
    PtySession s({"--drive", "C=" + dir.path().string()});
    ASSERT_TRUE(s.waitForText(1, 57, "File"));
    for (const Step& step : c.steps) {
      s.send(step.input);
      ASSERT_TRUE(s.waitFor("\"" + step.shown + "\"", [&] {
        // A fixed row makes the loop run once; -1 makes it run over rows 0 to 24.
        for (int row = step.row < 0 ? 0 : step.row; row <= (step.row < 0 ? 24 : step.row); ++row)
          if (s.vt.rowText(row).find(step.shown) != std::string::npos) return true;
        return false;
      }));
    }
    kill(s.pid(), c.signal);
    const int status = s.waitForExit();
    // The signal number is meaningful only if a signal ended the process, so this check must come
    // first and stop the test.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    mmetest::expectTerminalGivenBack(s);
  }
}

}  // namespace

namespace {

// Under a file size limit the save fails as on a full disk: the editor goes on, and the
// files in the drive's directory are as they were.
TEST(SessionEndToEnd, AFileSizeLimitFailsTheSaveAndTheEditorGoesOn) {
  mmetest::TempDir dir;
  dir.write("MENU.TMT", "old text");
  dir.write("MENU.TMU", "old image");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  // Only the soft limit is lowered. The hard limit stays as it was, so this process may raise the
  // soft one again without privileges. Writing a file past 40 bytes then fails, and also raises
  // SIGXFSZ, whose default action would end the editor.
  limited.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  PtySession s({"--drive", "C=" + dir.path().string()});  // mme inherits the limit
  // Put back as soon as the child has started, so that the limit does not reach files written by
  // the test process itself.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  ASSERT_TRUE(s.waitForText(1, 57, "File"));

  s.send(sgrMove(58, 1) + sgrClick(58, 1));
  ASSERT_TRUE(s.waitForText(4, 59, "║ Save  ║"));
  s.send(sgrMove(62, 4) + sgrClick(62, 4));
  ASSERT_TRUE(s.waitForText(5, 62, "╔═══File═══╗"));
  s.send("menu\r");
  ASSERT_TRUE(s.waitForText(24, 9, "Are You Sure ? ( L_Btn/YES )"));
  s.send(sgrClick(62, 4));
  ASSERT_TRUE(s.waitForText(24, 9, "Disk I/O Error, Abort Save"));
  EXPECT_EQ(dir.read("MENU.TMT"), "old text");
  EXPECT_EQ(dir.read("MENU.TMU"), "old image");
  // Counts every entry, so a temporary file left by the failed save would show up as a third.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2) << "nothing left behind";

  // A press during the message's pause would only end the pause.
  ASSERT_TRUE(s.waitFor("the message gone",
                        [&] { return s.vt.rowText(24, 9, 26) != "Disk I/O Error, Abort Save"; }));
  // Quitting in the normal way, with exit status 0, shows that the editor survived the failed
  // save.
  s.send(sgrMove(62, 6) + sgrClick(62, 6));
  ASSERT_TRUE(s.waitForText(24, 9, "Are You Sure ? ( L_Btn/Yes )"));
  s.send(sgrClick(62, 6));
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  mmetest::expectTerminalGivenBack(s);
}

}  // namespace
