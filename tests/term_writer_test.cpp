// The frame writer's bytes replayed into a terminal emulator.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/cp437.h"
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

}  // namespace
