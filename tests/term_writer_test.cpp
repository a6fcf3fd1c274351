// The frame writer's bytes replayed into a terminal emulator.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "model/cp437.h"
#include "support/reference_frame_writer.h"
#include "support/vterm_screen.h"
#include "term/frame_writer.h"

namespace {

using mmetest::EmulatedTerminal;
using term::ColourMode;
using term::writeFrame;

// The terminal as the host sets it up: autowrap off.
struct WriterTest : ::testing::Test {
  EmulatedTerminal vt{80, 25};
  WriterTest() { vt.feed("\x1b[?7l"); }

  void show(const pc::Frame* last, const pc::Frame& next, ColourMode mode) {
    vt.feed(writeFrame(last, next, mode));
  }

  // Every cell as the frame has it, in the exact VGA colours.
  void expectShowsInTrueColour(const pc::Frame& f) {
    for (int row = 0; row < pc::kRows; ++row)
      for (int col = 0; col < pc::kColumns; ++col) {
        const pc::Cell c = f.at(col, row);
        const auto e = vt.cell(col, row);
        ASSERT_EQ(e.text, mme::toUtf8(mme::cp437ToUnicode(c.ch))) << col << "," << row;
        ASSERT_EQ(e.fg, term::kVgaPalette[c.attr & 0x0F]) << col << "," << row;
        ASSERT_EQ(e.bg, term::kVgaPalette[c.attr >> 4 & 7]) << col << "," << row;
        ASSERT_EQ(e.blink, (c.attr & 0x80) != 0) << col << "," << row;
      }
  }
};

pc::Frame sampleFrame() {
  pc::Frame f;
  const char* title = "File \x01\x18\x19\x1a\x1b\x7f\xc4\xb3\xda\xdb";
  for (int i = 0; title[i]; ++i) f.at(10 + i, 1) = {static_cast<uint8_t>(title[i]), 0x0B};
  f.at(0, 0) = {0x00, 0x1E};
  f.at(79, 24) = {'Z', 0x5A};
  f.at(79, 0) = {'Y', 0xCE};  // blinking
  for (int col = 9; col < 51; ++col) f.at(col, 24) = {'S', 0x5A};
  return f;
}

TEST_F(WriterTest, FullFrameShowsTheGlyphsAndTheVgaColours) {
  const pc::Frame f = sampleFrame();
  show(nullptr, f, ColourMode::TrueColour);
  EXPECT_EQ(vt.rowText(1, 10, 15), "File ☺↑↓→←⌂─│┌█");
  EXPECT_EQ(vt.cell(0, 0).text, " ");
  expectShowsInTrueColour(f);
}

TEST_F(WriterTest, SixteenColoursMapPcColoursToAnsiOnes) {
  struct {
    uint8_t attr;
    int fg, bg;
  } const kCases[] = {
      {0x07, 7, 0},   // light grey on black
      {0x1E, 11, 4},  // PC blue background is ANSI blue 4, PC yellow bright ANSI yellow
      {0x61, 4, 3},   // PC blue foreground on PC brown: ANSI blue on ANSI yellow
      {0x5A, 10, 5},  // light green on magenta
      {0x4C, 9, 1},   // light red on red
      {0x3B, 14, 6},  // light cyan on cyan
      {0xF8, 8, 7},   // dark grey on light grey, blinking
  };
  pc::Frame f;
  for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) f.at(i, 0) = {'x', kCases[i].attr};
  show(nullptr, f, ColourMode::Ansi16);
  for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
    const auto e = vt.cell(i, 0);
    EXPECT_EQ(e.fgIndex, kCases[i].fg) << "attribute " << int{kCases[i].attr};
    EXPECT_EQ(e.bgIndex, kCases[i].bg) << "attribute " << int{kCases[i].attr};
    EXPECT_EQ(e.blink, (kCases[i].attr & 0x80) != 0) << "attribute " << int{kCases[i].attr};
  }
}

TEST_F(WriterTest, MonochromeShowsTheAdaptersLooks) {
  pc::Frame f;
  f.at(0, 0) = {'n', 0x07};
  f.at(1, 0) = {'b', 0x0F};
  f.at(2, 0) = {'r', 0x70};
  f.at(3, 0) = {'s', 0x78};
  f.at(4, 0) = {'u', 0x01};
  f.at(5, 0) = {'h', 0x00};
  f.at(6, 0) = {'k', 0x87};
  show(nullptr, f, ColourMode::Monochrome);
  EXPECT_EQ(vt.rowText(0, 0, 7), "nbrsu k");
  EXPECT_FALSE(vt.cell(0, 0).bold || vt.cell(0, 0).reverse || vt.cell(0, 0).underline);
  EXPECT_TRUE(vt.cell(1, 0).bold);
  EXPECT_TRUE(vt.cell(2, 0).reverse);
  EXPECT_TRUE(vt.cell(3, 0).reverse);
  EXPECT_TRUE(vt.cell(4, 0).underline);
  EXPECT_TRUE(vt.cell(6, 0).blink);
  EXPECT_EQ(vt.cell(0, 0).fgIndex, -1) << "no colours in monochrome";
}

TEST_F(WriterTest, SmallChangeWritesOnlyWhatChanged) {
  const pc::Frame before = sampleFrame();
  pc::Frame after = before;
  after.at(57, 1).attr ^= 0x77;
  after.at(58, 1).attr ^= 0x77;
  const std::string full = writeFrame(nullptr, before, ColourMode::TrueColour);
  const std::string change = writeFrame(&before, after, ColourMode::TrueColour);
  EXPECT_LT(change.size() * 20, full.size()) << change.size() << " against " << full.size();
  vt.feed(full);
  vt.feed(change);
  expectShowsInTrueColour(after);
}

TEST_F(WriterTest, NothingChangedWritesNothing) {
  const pc::Frame f = sampleFrame();
  EXPECT_EQ(writeFrame(&f, f, ColourMode::Ansi16), "");
}

TEST_F(WriterTest, BiosCursorShowsAsAnUnderlineWhereItStands) {
  pc::Frame hidden;
  show(nullptr, hidden, ColourMode::Ansi16);
  EXPECT_FALSE(vt.cursorVisible);

  pc::Frame shown = hidden;
  shown.cursorVisible = true;
  shown.cursorCol = 12;
  shown.cursorRow = 7;
  show(&hidden, shown, ColourMode::Ansi16);
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.cursorShape, 2);  // underline
  EXPECT_EQ(vt.cursorCol(), 12);
  EXPECT_EQ(vt.cursorRow(), 7);

  pc::Frame typed = shown;  // a cell changes elsewhere: the cursor goes back to its place
  typed.at(40, 20) = {'k', 0x1F};
  show(&shown, typed, ColourMode::Ansi16);
  EXPECT_EQ(vt.cursorCol(), 12);
  EXPECT_EQ(vt.cursorRow(), 7);

  show(&typed, hidden, ColourMode::Ansi16);
  EXPECT_FALSE(vt.cursorVisible);
}

// Many frames of scattered changes, each written as a difference from the one before: the
// terminal always shows the newest frame (catches a cursor position tracked wrongly).
TEST_F(WriterTest, ChainOfDifferencesKeepsTheTerminalRight) {
  std::mt19937 random(7);
  pc::Frame last = sampleFrame();
  show(nullptr, last, ColourMode::TrueColour);
  for (int round = 0; round < 40; ++round) {
    pc::Frame next = last;
    const int changes = 1 + static_cast<int>(random() % 30);
    for (int k = 0; k < changes; ++k) {
      const int col = static_cast<int>(random() % 80), row = static_cast<int>(random() % 25);
      const int run = 1 + static_cast<int>(random() % 6);
      for (int c = col; c < std::min(80, col + run); ++c)
        next.at(c, row) = {static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random())};
    }
    show(&last, next, ColourMode::TrueColour);
    expectShowsInTrueColour(next);
    last = next;
  }
}

// A highlight bar moving along a row, as hovering does, from a writer that keeps the pen
// and the cursor: no reset, one pen per run, and the one unchanged cell between the two
// slots written again instead of jumped over.
TEST(KeptWriter, HighlightMoveSendsOnlyTheRunsAndTheirPens) {
  pc::Frame panel;
  for (pc::Cell& c : panel.cells) c = {'x', 0x1F};
  pc::Frame first = panel, second = panel;
  for (int col = 2; col < 12; ++col) first.at(col, 16).attr = 0x70;
  for (int col = 13; col < 23; ++col) second.at(col, 16).attr = 0x70;
  term::FrameWriter writer(ColourMode::Ansi16);
  writer.write(nullptr, panel);
  EXPECT_EQ(writer.write(&panel, first), "\x1b[17;3H\x1b[30;47mxxxxxxxxxx");
  EXPECT_EQ(writer.write(&first, second), "\x1b[17;3H\x1b[97;44mxxxxxxxxxxx\x1b[30;47mxxxxxxxxxx");
  EXPECT_EQ(writer.write(&second, second), "");
  // A change in the attribute of the last cell written needs no SGR, and the cursor is
  // still where that write left it.
  pc::Frame third = second;
  third.at(30, 16) = {'y', 0x70};
  EXPECT_EQ(writer.write(&second, third), "\x1b[7Cy");
}

// Looks turned off cost more than a reset on the monochrome adapter: the shorter is sent.
TEST(KeptWriter, ResetWhereItIsShorterThanTurningLooksOff) {
  pc::Frame f;
  f.at(0, 0) = {'a', 0x89};  // bright, underlined, blinking
  f.at(1, 0) = {'b', 0x07};
  EXPECT_EQ(writeFrame(nullptr, f, ColourMode::Monochrome).substr(0, 25),
            "\x1b[0m\x1b[H\x1b[2J\x1b[1;4;5ma\x1b[0mb");
}

// One writer kept across a chain of frames, as the terminal host keeps it, against the
// plainest writer that starts every frame from the defaults: the two terminals show the
// same at every step, and the kept pen and cursor never cost a byte more.
struct ChainCase {
  const char* name;
  ColourMode mode;
  uint32_t seed;
  bool uiLike;  // a few attributes in runs, as the editor draws; else any cell anything
};

void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

class WriterChainTest : public ::testing::TestWithParam<ChainCase> {
 protected:
  EmulatedTerminal mine{80, 25}, reference{80, 25};
  std::mt19937 random{GetParam().seed};
  term::FrameWriter writer{GetParam().mode};

  WriterChainTest() {
    mine.feed("\x1b[?7l");
    reference.feed("\x1b[?7l");
  }

  int below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

  uint8_t attr() {
    // Blank-looking ones on the monochrome adapter, blinking, reverse, underlined, bright.
    static constexpr uint8_t kUiAttrs[] = {0x1F, 0x1E, 0x70, 0x07, 0x4E, 0x00, 0x08,
                                           0x80, 0x0F, 0x01, 0x09, 0xF1, 0x78, 0x3B};
    return GetParam().uiLike ? kUiAttrs[below(std::size(kUiAttrs))]
                             : static_cast<uint8_t>(random());
  }
  uint8_t ch() {
    static constexpr uint8_t kUiChars[] = {' ',  'a',  'Z',  '0',  0xC4, 0xB3,
                                           0xDA, 0xDB, 0x00, 0x18, 0x7F, 0xFF};
    return GetParam().uiLike ? kUiChars[below(std::size(kUiChars))]
                             : static_cast<uint8_t>(random());
  }

  pc::Frame firstFrame() {
    pc::Frame f;
    for (int row = 0; row < pc::kRows; ++row) {
      const uint8_t rowAttr = attr();
      for (int col = 0; col < pc::kColumns; ++col)
        f.at(col, row) = {ch(), GetParam().uiLike ? rowAttr : attr()};
    }
    return f;
  }

  // Runs of new attributes (a highlight), of new text, single cells, changes one to four
  // cells apart, the cursor shown, moved or hidden.
  pc::Frame nextFrame(const pc::Frame& last) {
    pc::Frame f = last;
    const int edits = 1 + below(6);
    for (int e = 0; e < edits; ++e) {
      const int row = below(pc::kRows), col = below(pc::kColumns);
      const int run = std::min(pc::kColumns - col, 1 + below(12));
      const uint8_t a = attr();
      switch (below(5)) {
        case 0:
          for (int c = col; c < col + run; ++c) f.at(c, row).attr = a;
          break;
        case 1:
          for (int c = col; c < col + run; ++c) f.at(c, row).ch = ch();
          break;
        case 2:
          f.at(col, row) = {ch(), a};
          break;
        case 3:
          for (int c = col; c < pc::kColumns; c += 2 + below(4)) f.at(c, row) = {ch(), a};
          break;
        default:
          f.cursorVisible = below(2) == 0;
          f.cursorCol = below(pc::kColumns);
          f.cursorRow = below(pc::kRows);
          break;
      }
    }
    return f;
  }

  void expectSameScreens(int step) {
    ASSERT_EQ(mine.cursorVisible, reference.cursorVisible) << "step " << step;
    if (mine.cursorVisible) {
      ASSERT_EQ(mine.cursorCol(), reference.cursorCol()) << "step " << step;
      ASSERT_EQ(mine.cursorRow(), reference.cursorRow()) << "step " << step;
    }
    for (int row = 0; row < pc::kRows; ++row)
      for (int col = 0; col < pc::kColumns; ++col) {
        const auto a = mine.cell(col, row), b = reference.cell(col, row);
        const auto where = [&] {
          return "step " + std::to_string(step) + " at " + std::to_string(col) + "," +
                 std::to_string(row);
        };
        ASSERT_EQ(a.text, b.text) << where();
        ASSERT_EQ(a.fg, b.fg) << where();
        ASSERT_EQ(a.bg, b.bg) << where();
        ASSERT_EQ(a.fgIndex, b.fgIndex) << where();
        ASSERT_EQ(a.bgIndex, b.bgIndex) << where();
        ASSERT_EQ(a.bold, b.bold) << where();
        ASSERT_EQ(a.underline, b.underline) << where();
        ASSERT_EQ(a.blink, b.blink) << where();
        ASSERT_EQ(a.reverse, b.reverse) << where();
      }
  }
};

TEST_P(WriterChainTest, ShowsWhatThePlainestWriterShowsInNoMoreBytes) {
  const ColourMode mode = GetParam().mode;
  pc::Frame last = firstFrame();
  const std::string first = mmetest::referenceFrameBytes(nullptr, last, mode);
  const std::string_view firstMine = writer.write(nullptr, last);
  EXPECT_LE(firstMine.size(), first.size());
  mine.feed(firstMine);
  reference.feed(first);
  ASSERT_NO_FATAL_FAILURE(expectSameScreens(0));
  for (int step = 1; step <= 150; ++step) {
    const pc::Frame next = step % 50 == 0 ? firstFrame() : nextFrame(last);
    // Now and then the whole screen again, as after a resize: the kept state starts anew.
    const bool redraw = step % 37 == 0;
    const pc::Frame* from = redraw ? nullptr : &last;
    const std::string theirs = mmetest::referenceFrameBytes(from, next, mode);
    const std::string_view ours = writer.write(from, next);
    ASSERT_LE(ours.size(), theirs.size()) << "step " << step;
    mine.feed(ours);
    reference.feed(theirs);
    ASSERT_NO_FATAL_FAILURE(expectSameScreens(step));
    last = next;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WriterChainTest,
    ::testing::Values(ChainCase{"MonochromeUi", ColourMode::Monochrome, 1, true},
                      ChainCase{"MonochromeAnyCells", ColourMode::Monochrome, 2, false},
                      ChainCase{"SixteenColoursUi", ColourMode::Ansi16, 3, true},
                      ChainCase{"SixteenColoursAnyCells", ColourMode::Ansi16, 4, false},
                      ChainCase{"TrueColourUi", ColourMode::TrueColour, 5, true},
                      ChainCase{"TrueColourAnyCells", ColourMode::TrueColour, 6, false}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
