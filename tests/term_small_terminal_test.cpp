// A terminal too small for the PC's screen: what it shows, at every size, and the request
// for a size that fits where the terminal takes one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/pty_session.h"
#include "term/options.h"
#include "term/small_terminal_notice.h"

namespace {

using mmetest::PtySession;

// Puts a space where a line ended, so a phrase wrapped at a space can be found whole: "press
// Ctrl+C" and "twice to leave" become one sentence again.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : " ") + l;
  return text;
}

struct NoticeCase {
  const char* what;
  // Columns come first, then rows: {80, 24} is one row short of 80 x 25.
  term::TerminalSize size;
  // endAsked means a first Ctrl+C was already given, so the notice asks for the second;
  // offerResize lets it offer the R key.
  bool endAsked, offerResize;
  std::vector<std::string> parts;  // each shown whole on one line, or across lines
};

// The advice names only what is missing: 80 x 24 asks for 25 rows, 79 x 25 for 80 columns, and 60
// x 20 for both. The smallest sizes list fewer parts, because only the size has to survive there.
const std::vector<NoticeCase> kNoticeCases = {
    {"a row short",
     {80, 24},
     false,
     false,
     {"this one is 80 x 24", "enlarge the window to 25 rows, or press Ctrl+C twice to leave"}},
    {"a row short, the terminal takes requests",
     {80, 24},
     false,
     true,
     {"this one is 80 x 24", "Press R to ask the terminal for 25 rows."}},
    {"columns short", {79, 25}, false, false, {"79 x 25", "enlarge the window to 80 columns"}},
    {"both short",
     {60, 20},
     false,
     true,
     {"60 x 20", "enlarge the window to 80 x 25", "ask the terminal for 80 x 25"}},
    {"two rows", {59, 2}, false, false, {"59 x 2", "Ctrl+C twice to leave"}},
    {"two rows after a first Ctrl+C", {59, 2}, true, true, {"59 x 2", "Press Ctrl+C again"}},
    {"one row", {59, 1}, true, true, {"59 x 1"}},
    {"narrow", {12, 25}, true, false, {"12 x 25", "Press Ctrl+C again to end mme"}},
    {"very narrow", {6, 1}, false, false, {"6 x 1"}},
    {"a first Ctrl+C",
     {80, 24},
     true,
     true,
     {"Press Ctrl+C again to end mme; changes since the last save are lost",
      "ask the terminal for 25 rows"}},
};

TEST(SmallTerminalNotice, ShowsTheSizeAndTheWaysOnAndOutWithinTheTerminal) {
  for (const NoticeCase& c : kNoticeCases) {
    const std::vector<std::string> lines =
        term::smallTerminalLines(c.size, c.endAsked, c.offerResize);
    EXPECT_LE(lines.size(), static_cast<size_t>(c.size.rows)) << c.what;
    // Counts bytes, which equal columns only while the notice is plain ASCII.
    for (const std::string& l : lines)
      EXPECT_LE(l.size(), static_cast<size_t>(c.size.cols)) << c.what << ": " << l;
    const std::string text = joined(lines);
    for (const std::string& part : c.parts)
      EXPECT_NE(text.find(part), std::string::npos) << c.what << ": '" << part << "' in " << text;
    const std::string size = std::to_string(c.size.cols) + " x " + std::to_string(c.size.rows);
    // The joined text would hide a break inside the size, so each line is searched by itself. At 6
    // x 1 the size takes 5 of the 6 columns.
    bool sizeOnALine = false;
    for (const std::string& l : lines) sizeOnALine = sizeOnALine || l.find(size) != l.npos;
    EXPECT_TRUE(sizeOnALine) << c.what << ": the size is never broken: " << text;
    // Checked in one direction only: an offer may be left out for want of room, as at 59 x 1, but
    // must not appear when none was asked for.
    if (!c.offerResize) {
      EXPECT_EQ(text.find("Press R"), std::string::npos) << c.what;
    }
  }
}

// The sequence gives rows before columns, the reverse of TerminalSize. Each side is raised to 25
// or 80 only if it is smaller: {100, 24} keeps its 100 columns and {60, 40} its 40 rows.
TEST(SmallTerminalNotice, AsksForEnoughAndNeverLess) {
  EXPECT_EQ(term::sizeRequest({80, 24}), "\x1b[8;25;80t");
  EXPECT_EQ(term::sizeRequest({100, 24}), "\x1b[8;25;100t");
  EXPECT_EQ(term::sizeRequest({60, 40}), "\x1b[8;40;80t");
}

struct FactsCase {
  const char* what;
  // Filled by position; facts left out at the end of a row are unset.
  term::TerminalFacts facts;
  bool takes;
};

// "7600" alone is not enough, because programs started from a VTE terminal inherit it. A sign of
// xterm, kitty, tmux or screen therefore overrules it.
TEST(SmallTerminalNotice, OffersARequestOnlyWhereTheTerminalTakesIt) {
  const std::vector<FactsCase> cases = {
      {"VTE", {"xterm-256color", "7600"}, true},
      {"rxvt-unicode", {"rxvt-unicode-256color"}, true},
      {"xterm", {"xterm-256color", nullptr, "390"}, false},
      {"xterm started from a VTE terminal", {"xterm-256color", "7600", "390"}, false},
      {"kitty started from a VTE terminal", {"xterm-kitty", "7600", nullptr, "1"}, false},
      {"inside tmux", {"tmux-256color", "7600", nullptr, nullptr, nullptr, "/tmp/t,1,0"}, false},
      {"inside screen", {"screen", "7600", nullptr, nullptr, "1.pts"}, false},
      {"unknown", {"xterm-256color"}, false},
      {"no TERM", {}, false},
  };
  for (const FactsCase& c : cases) EXPECT_EQ(term::takesSizeRequests(c.facts), c.takes) << c.what;
}

// All three conditions must hold, so a screen that is only partly set up, or one without the main
// screen's background at this cell, does not count.
bool mainScreenShown(const mmetest::EmulatedTerminal& vt) {
  return vt.altScreen && vt.mouseMode != 0 && vt.cell(40, 12).bg == 0xAAAAAA;
}

// Keeps the rows apart and their trailing blanks in place, unlike noticeText, so a match cannot
// run from one row into the next.
std::string screenText(const mmetest::EmulatedTerminal& vt, int rows) {
  std::string text;
  for (int r = 0; r < rows; ++r) text += vt.rowText(r) + "\n";
  return text;
}

// The text of the notice's lines, joined as one paragraph (the emulator is 80 wide).
std::string noticeText(const mmetest::EmulatedTerminal& vt) {
  std::string text;
  for (int r = 0; r < 25; ++r) {
    std::string row = vt.rowText(r);
    // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased and then skipped below.
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

bool has(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// xterm's default size: the notice says how to go on and how to leave, and both ways work.
TEST(SmallTerminalEndToEnd, EightyByTwentyFourSaysHowToGoOnAndLeave) {
  PtySession s;
  s.resize(80, 24);
  ASSERT_TRUE(s.waitFor("the notice with the size and the way on", [&] {
    return has(
        noticeText(s.vt),
        "this one is 80 x 24: enlarge the window to 25 rows, or press Ctrl+C twice to leave");
  })) << screenText(s.vt, 3);
  EXPECT_FALSE(has(noticeText(s.vt), "Press R")) << "this terminal does not say it takes requests";
  // No offer is on the screen, so this key must not cause a request; the output is checked once
  // the main screen is back.
  s.send("r");
  s.resize(80, 25);
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }))
      << screenText(s.vt, 3);
  EXPECT_FALSE(has(s.output, "\x1b[8;")) << "never resized unasked";

  s.resize(80, 24);
  ASSERT_TRUE(s.waitFor("a notice of 80 x 24", [&] { return has(noticeText(s.vt), "80 x 24"); }));
  // The byte that Ctrl+C sends. The test waits for the changed notice before it sends the second
  // one, so the two presses are seen as separate steps.
  s.send("\x03");
  ASSERT_TRUE(s.waitFor("a notice saying \"Press Ctrl+C again\"", [&] {
    return has(noticeText(s.vt), "Press Ctrl+C again");
  })) << screenText(s.vt, 5);
  s.send("\x03");
  const int status = s.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // 130 is 128 plus 2, the number of SIGINT, as shells report an interrupted program; but mme
  // exits by itself here and is not killed by the signal.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  mmetest::expectTerminalGivenBack(s);
}

// Where the terminal takes requests for its size, one key asks for 25 rows; the terminal
// here grants it, and the editor comes back.
TEST(SmallTerminalEndToEnd, OneKeyAsksTheTerminalForTwentyFiveRows) {
  // The variable in the environment is what makes mme offer the request; the test above runs
  // without it and sees no offer.
  PtySession s({}, {"VTE_VERSION=7600"});
  s.resize(80, 24);
  ASSERT_TRUE(s.waitFor("the offer to ask for 25 rows", [&] {
    return has(noticeText(s.vt), "Press R to ask the terminal for 25 rows.");
  })) << screenText(s.vt, 5);
  EXPECT_FALSE(has(s.output, "\x1b[8;"));
  // Another key must not trigger the request; only the R after it does.
  s.send("x");
  s.send("R");
  ASSERT_TRUE(s.waitFor("the request for 80 x 25", [&] { return has(s.output, "\x1b[8;25;80t"); }));
  // The test plays the terminal's part: the request is only text in the output until this call
  // changes the size.
  s.resize(80, 25);
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }))
      << screenText(s.vt, 3);
}

// Narrow and low, the size still shows, not cut off at the terminal's edge.
TEST(SmallTerminalEndToEnd, TheSizeShowsAtAnyWidth) {
  PtySession s;
  // Waits for the editor first, so the notice has to replace a full screen that was already drawn.
  ASSERT_TRUE(s.waitFor("the main screen", [&] { return mainScreenShown(s.vt); }));
  s.resize(59, 2);
  ASSERT_TRUE(s.waitFor("a notice of 59 x 2", [&] { return has(screenText(s.vt, 2), "59 x 2"); }))
      << screenText(s.vt, 3);
  // The emulator stays 80 columns wide, so text running past the terminal's edge would show from
  // column 59 on. Columns count from 0, which leaves 80 - 59 = 21 that must be blank.
  for (int r = 0; r < 2; ++r) EXPECT_EQ(s.vt.rowText(r, 59), std::string(21, ' ')) << r;
}

}  // namespace
