// Ctrl+Z stops mme as a shell's job and `fg` brings it back, as a user does it: mme started
// from an interactive shell on a pseudo-terminal read by a terminal emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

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
  PtySession s(mmetest::OtherProgram({"/bin/sh", "-i"}), {"PS1=$ ", "ENV="});
  ASSERT_TRUE(s.waitFor([&] { return promptShown(s.vt); })) << screenText(s.vt);
  s.send(mmetest::mmeBinary() + "\r");
  ASSERT_TRUE(s.waitFor([&] { return mainScreenShown(s.vt); })) << screenText(s.vt);

  s.send("\x1a");
  ASSERT_TRUE(s.waitFor([&] { return !s.vt.altScreen && s.vt.mouseMode == 0; }))
      << "given back at the stop";
  EXPECT_TRUE(s.vt.cursorVisible);
  // The shell has the terminal again, in its own modes: typing echoes.
  ASSERT_TRUE(s.waitFor([&] { return promptShown(s.vt); })) << screenText(s.vt);
  s.send("echo stopped-$((6*7))\r");
  ASSERT_TRUE(s.waitFor([&] { return screenText(s.vt).find("stopped-42") != std::string::npos; }))
      << screenText(s.vt);

  s.send("fg\r");
  ASSERT_TRUE(s.waitFor([&] { return mainScreenShown(s.vt); })) << "redrawn at fg";
  termios during{};
  tcgetattr(s.slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw again";
  EXPECT_NE(s.vt.rowText(1).find("File"), std::string::npos) << screenText(s.vt);

  s.send("\x03\x03");
  ASSERT_TRUE(s.waitFor([&] { return !s.vt.altScreen && promptShown(s.vt); })) << "ended";
  s.send("exit\r");
  const int status = s.waitForExit();
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

}  // namespace
