// A whole session in a terminal: save a file from the File box, then quit.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>

#include "support/editor_fixture.h"
#include "support/pty_session.h"

namespace {

using mmetest::PtySession;
using mmetest::sgrClick;
using mmetest::sgrMove;

TEST(SessionEndToEnd, SaveThenQuitWritesBothFilesAndGivesTheTerminalBack) {
  mmetest::TempDir dir;
  PtySession s({"--drive", "C=" + dir.path().string()});
  ASSERT_TRUE(s.waitFor([&] { return s.vt.rowText(1, 57, 4) == "File" && s.vt.altScreen; }));

  s.send(sgrMove(58, 1) + sgrClick(58, 1));
  ASSERT_TRUE(s.waitFor([&] { return s.vt.rowText(4, 59, 9) == "║ Save  ║"; }))
      << s.vt.rowText(4);
  s.send(sgrMove(62, 4) + sgrClick(62, 4));
  ASSERT_TRUE(s.waitFor([&] { return s.vt.rowText(5, 62, 12) == "╔═══File═══╗"; }))
      << s.vt.rowText(5);
  s.send("menu\r");
  ASSERT_TRUE(s.waitFor([&] {
    return s.vt.rowText(24, 9, 28) == "Are You Sure ? ( L_Btn/YES )";
  })) << s.vt.rowText(24);
  EXPECT_EQ(s.vt.rowText(24, 55, 8), "MENU.TMT");
  s.send(sgrClick(62, 4));
  ASSERT_TRUE(s.waitFor([&] { return s.vt.rowText(1, 64, 10) == "C:MENU.TMT"; }))
      << s.vt.rowText(1);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "MENU.TMT"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "MENU.TMU"));

  s.send(sgrMove(62, 6) + sgrClick(62, 6));
  ASSERT_TRUE(s.waitFor([&] {
    return s.vt.rowText(24, 9, 28) == "Are You Sure ? ( L_Btn/Yes )";
  })) << s.vt.rowText(24);
  s.send(sgrClick(62, 6));
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  termios after{};
  tcgetattr(s.slave(), &after);
  EXPECT_EQ(after.c_lflag, s.before.c_lflag);
  EXPECT_EQ(after.c_iflag, s.before.c_iflag);
  EXPECT_FALSE(s.vt.altScreen);
  EXPECT_EQ(s.vt.mouseMode, 0);
  EXPECT_TRUE(s.vt.cursorVisible);
}

}  // namespace
