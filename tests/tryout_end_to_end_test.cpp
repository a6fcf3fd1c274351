// mme --try on a pseudo-terminal: the worked example played with the mouse and logged, and
// images refused before the terminal is taken.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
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

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(TryOutEndToEnd, PlaysTheWorkedExampleAndLogsWhatItSends) {
  mmetest::TempDir dir;
  const std::string log = (dir.path() / "try.log").string();
  PtySession s({"--try", kExample, "--try-log", log});
  ASSERT_TRUE(s.waitFor("the try-out's status row", [&] {
    return s.vt.altScreen && has(s.vt.rowText(24), " Trying ");
  })) << s.vt.rowText(24);

  s.send(mmetest::sgrClick(40, 12));
  ASSERT_TRUE(s.waitForText(13, 30, "║ Main ║"));
  s.send(mmetest::sgrClick(33, 15));  // Save
  ASSERT_TRUE(s.waitForTextOnRow(22, "^PGUP [F2]"));
  s.send(mmetest::sgrClick(33, 16));  // Quit, from Main opened again
  ASSERT_TRUE(s.waitForTextOnRow(22, "'q' [CR]"));
  s.send(mmetest::sgrClick(33, 16, 1));  // the middle button: none in the worked example
  s.send("\x1b[<35;35;17M");             // one cell right: Rt_Active, 8 mickeys of 5
  ASSERT_TRUE(s.waitForTextOnRow(22, "[RGT]"));

  s.send("q");
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  mmetest::expectTerminalGivenBack(s);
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
  PtySession s({"--try", bad, "--try-log", (dir.path() / "try.log").string()});
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(mmetest::trimRight(s.vt.rowText(0)).substr(0, 6 + bad.size()), "mme: " + bad + ":");
  const std::string message = s.vt.rowText(0) + s.vt.rowText(1);
  EXPECT_TRUE(has(message, "offset 21: box width 2 outside 4-29")) << message;
  EXPECT_EQ(mmetest::trimRight(s.vt.rowText(2)), "") << "one line";
  mmetest::expectTerminalGivenBack(s);
  EXPECT_FALSE(dir.exists("try.log")) << "nothing is created for a refused image";
}

TEST(TryOutEndToEnd, RefusalsAreOneLineAndStatus1) {
  mmetest::TempDir dir;
  dir.write("CUT.TMU", std::string(10, '\0'));
  const struct {
    std::string arguments;
    std::string message;
  } kCases[] = {
      {"--try " + (dir.path() / "CUT.TMU").string(),
       "not a well-formed image: offset 10: the image ends inside its header"},
      {"--try " + (dir.path() / "NONE.TMU").string(), "NONE.TMU: cannot read ("},
      {"--try /dev/zero", "/dev/zero: too large (over 65535 bytes"},
      {"--try " + kExample + " --try-log " + (dir.path() / "no" / "try.log").string(),
       "try.log: cannot write ("},
      {"--try " + kExample, "mme: --try needs a terminal on standard input and output"},
  };
  for (const auto& c : kCases) {
    const ProgramRun r = runWithoutTerminal(c.arguments + " 2>&1 >/dev/null");
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << c.arguments;
    EXPECT_TRUE(has(r.output, c.message)) << c.arguments << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
}

}  // namespace
