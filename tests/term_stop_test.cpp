// Ctrl+Z stops mme as a shell's job and `fg` brings it back, as a user does it: mme started
// from an interactive shell on a pseudo-terminal read by a terminal emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/pty_session.h"

namespace {

using mmetest::PtySession;

bool mainScreenShown(const mmetest::EmulatedTerminal& vt) {
  return vt.altScreen && vt.mouseMode != 0 && vt.cell(40, 12).bg == 0xAAAAAA;
}

std::string screenText(const mmetest::EmulatedTerminal& vt) {
  std::string text;
  for (int r = 0; r < 25; ++r) text += vt.rowText(r) + "\n";
  return text;
}

// The shell waits for a command: its prompt, and the cursor after it.
bool promptShown(const mmetest::EmulatedTerminal& vt) {
  return vt.cursorCol() == 2 && vt.rowText(vt.cursorRow()).starts_with("$ ");
}

TEST(TermStop, CtrlZStopsWithTheTerminalGivenBackAndFgRedraws) {
  if (access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "skipped: no /bin/sh to start mme as a job";
  PtySession s(mmetest::OtherProgram({"/bin/sh", "-i"}), {"PS1=$ ", "ENV="});
  ASSERT_TRUE(s.waitFor("the shell's prompt", [&] { return promptShown(s.vt); }))
      << screenText(s.vt);
  s.send(mmetest::mmeBinary() + "\r");
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }))
      << screenText(s.vt);

  s.send("\x1a");
  ASSERT_TRUE(s.waitFor("the terminal given back at the stop",
                        [&] { return !s.vt.altScreen && s.vt.mouseMode == 0; }));
  EXPECT_TRUE(s.vt.cursorVisible);
  // The shell has the terminal again, in its own modes: typing echoes.
  ASSERT_TRUE(s.waitFor("the shell's prompt", [&] { return promptShown(s.vt); }))
      << screenText(s.vt);
  s.send("echo stopped-$((6*7))\r");
  ASSERT_TRUE(s.waitFor("the shell's answer \"stopped-42\"", [&] {
    return screenText(s.vt).find("stopped-42") != std::string::npos;
  })) << screenText(s.vt);

  s.send("fg\r");
  ASSERT_TRUE(s.waitFor("the main screen redrawn at fg", [&] { return mainScreenShown(s.vt); }));
  termios during{};
  tcgetattr(s.slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw again";
  EXPECT_NE(s.vt.rowText(1).find("File"), std::string::npos) << screenText(s.vt);

  s.send("\x03\x03");
  ASSERT_TRUE(s.waitFor("mme ended and the shell's prompt",
                        [&] { return !s.vt.altScreen && promptShown(s.vt); }));
  s.send("exit\r");
  const int status = s.waitForExit();
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// mme leads a session of its own here, as the command of a tmux pane does: no shell could
// continue it, so the system ignores the stop, and mme takes the terminal over again at once.
TEST(TermStop, WhereNoShellControlsTheJobCtrlZCarriesOn) {
  PtySession s;
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }))
      << screenText(s.vt);
  s.send("\x1a");
  ASSERT_TRUE(s.waitFor("the screen given back and taken again",
                        [&] { return count(s.output, "\x1b[?1049h") == 2; }));
  s.send(mmetest::sgrMove(55, 0));
  ASSERT_TRUE(s.waitFor("File's hint", [&] {
    return s.vt.rowText(24).find("Disk I/O or End of Menu Editing") != std::string::npos;
  })) << screenText(s.vt);
  EXPECT_TRUE(s.vt.altScreen);
  EXPECT_NE(s.vt.mouseMode, 0);
  termios during{};
  tcgetattr(s.slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw again";
}

}  // namespace
