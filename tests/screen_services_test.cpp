/*
 * Calls the screen services one by one on a started editor, without the main loop, and reads the
 * result back from the emulated video memory. The fixture's text() and attrs() take the row before
 * the column, while the services take the column first. Mouse tests change a button or the pointer
 * on the machine and then call pollMouse(), after which the editor's click and position fields are
 * compared. The editor must be started before scr is used, in SetUp() or at the top of the test.
 */
#include <gtest/gtest.h>

#include <array>

#include "model/cp437.h"
#include "support/editor_fixture.h"

namespace {

using namespace mme::literals;
using mmetest::EditorTest;

struct ScreenServicesTest : EditorTest {
  mme::Screen& scr() { return editor->scr; }
  void SetUp() override { startEditor(); }
};

// The count is the total number of copies of the first character, so "ab" with 3 gives "aaab",
// four cells. Ten digits from column 75 put five on row 5 and the other five at the start of row
// 6.
TEST_F(ScreenServicesTest, WriteTextRepeatsTheFirstCharacterAndWrapsPastColumn79) {
  scr().writeText(0, 3, "ab", 3, 0x1F);
  EXPECT_EQ(text(3, 0, 5), "aaab ");
  EXPECT_EQ(attrs(3, 0, 4), "1F1F1F1F");
  scr().writeText(75, 5, "0123456789", 1, 0x07);
  EXPECT_EQ(text(5, 75, 5), "01234");
  EXPECT_EQ(text(6, 0, 5), "56789");
  // An empty string has no first character to repeat: even with a count of 200 the attribute at
  // column 10 stays 07.
  scr().writeText(10, 13, "", 200, 0x4E);
  EXPECT_EQ(text(13, 0, 47), std::string(47, ' '));
  EXPECT_EQ(attrs(13, 10, 1), "07");
  // 45 blanks from column 1 end at column 45, so column 46 still has 07.
  scr().writeText(1, 23, " ", 45, 0x4E);
  EXPECT_EQ(attrs(23, 45, 2), "4E07");
}

TEST_F(ScreenServicesTest, InvertCellsTwiceRestoresAndCountZeroDoesNothing) {
  scr().writeText(0, 3, "abc", 1, 0x1A);
  // Inverting is an XOR with 0x77, which turns 1A into 6D, so a second call on the same cells
  // undoes the first. The count of 2 leaves the third cell alone.
  scr().invertCells(0, 3, 2);
  EXPECT_EQ(attrs(3, 0, 3), "6D6D1A");
  scr().invertCells(0, 3, 2);
  EXPECT_EQ(attrs(3, 0, 3), "1A1A1A");
  scr().invertCells(0, 3, 0);
  EXPECT_EQ(attrs(3, 0, 3), "1A1A1A");
}

TEST_F(ScreenServicesTest, SaveThenRestoreRectGivesTheScreenBack) {
  scr().writeText(10, 10, "box-under", 1, 0x2B);
  const auto before = mmetest::screenText(machine);
  std::array<pc::Cell, size_t{12} * 3> saved{};
  scr().saveRect(9, 9, 12, 3, saved);
  scr().writeText(9, 9, "X", 12, 0x4F);
  scr().writeText(9, 10, "Y", 12, 0x4F);
  scr().restoreRect(9, 9, 12, 3, saved);
  EXPECT_EQ(mmetest::screenText(machine), before);
  // The row of Y was written over this cell with 4F, so 2B shows that attributes come back along
  // with the characters.
  EXPECT_EQ(attrs(10, 10, 1), "2B");
}

TEST_F(ScreenServicesTest, RectPastTheLastCellStaysInsideVideoMemory) {
  std::array<pc::Cell, size_t{11} * 7> saved{};
  // On 80 columns the rectangle runs from cell 22*80+75 = 1835 to 28*80+85 = 2325, while the last
  // cell of the screen is 1999.
  scr().saveRect(75, 22, 11, 7, saved);
  scr().restoreRect(75, 22, 11, 7, saved);
  EXPECT_EQ(text(24, 75, 5), "     ");
}

TEST_F(ScreenServicesTest, ShowStatusFillsZoneTwoExactly) {
  // Zone 2 is columns 55 to 79, so these 25 letters fill it to the last cell of the screen. Zone 1
  // is 42 cells from column 9; a shorter text is padded with blanks, which removes the old one,
  // and null blanks the whole zone.
  scr().showStatus("ABCDEFGHIJKLMNOPQRSTUVWXY", 2);
  EXPECT_EQ(text(24, 55, 25), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(attrs(24, 55, 1), "5E");
  EXPECT_EQ(text(0, 0, 1), "┌") << "nothing past column 79 of row 24";
  scr().showStatus("Hi", 1);
  EXPECT_EQ(text(24, 9, 42), "Hi" + std::string(40, ' '));
  EXPECT_EQ(attrs(24, 9, 1), "5A");
  scr().showStatus(nullptr, 1);
  EXPECT_EQ(text(24, 9, 42), std::string(42, ' '));
}

TEST_F(ScreenServicesTest, ShowHintsMovesOneHighlight) {
  scr().writeText(0, 5, "abcdef", 1, 0x0A);
  scr().showHints(1, 5, 3, "hint", "title");
  // The run is lit by XOR, 0A to 7D, so simply inverting it again here would put it out.
  scr().showHints(1, 5, 3, "hint", "title");
  EXPECT_EQ(attrs(5, 0, 5), "0A7D7D7D0A") << "the same run twice stays lit";
  EXPECT_EQ(zone1(), "hint");
  EXPECT_EQ(zone2(), "title");
  // Length 0 takes the old highlight away without lighting another, and null texts clear both
  // zones.
  scr().showHints(0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(attrs(5, 0, 5), "0A0A0A0A0A");
  EXPECT_EQ(zone1(), "");
  EXPECT_EQ(zone2(), "");
}

TEST_F(ScreenServicesTest, BoxCharactersAreWrittenAsCodePage437) {
  scr().writeText(0, 4, "┌─▌↑"_cp437, 1, 0x0A);
  EXPECT_EQ(machine.video.cell(0, 4).ch, 0xDA);
  EXPECT_EQ(machine.video.cell(2, 4).ch, 0xDD);
  EXPECT_EQ(machine.video.cell(3, 4).ch, 0x18);
  EXPECT_EQ(text(4, 0, 4), "┌─▌↑");
}

TEST_F(ScreenServicesTest, ReadKeyGivesExtendedKeysNegated) {
  struct Case {
    int typed;
    mme::KeyCode read;
  } cases[] = {{-59, -59}, {-83, -83}, {8, 8}, {13, 13}, {200, 200}};
  for (const Case& c : cases) {
    machine.keyboard.type(c.typed);
    EXPECT_EQ(scr().readKey(), c.read);
  }
  EXPECT_EQ(scr().readKey(), 0);
}

// A click field is 1 while the button is down, 2 for the single poll that reports the click, and 0
// otherwise.
struct ClickTest : EditorTest {
  std::vector<std::pair<int, int>> states;  // (leftClick, rightClick) after each poll
  void pollTimes(int n) {
    for (int i = 0; i < n; ++i) {
      editor->scr.pollMouse();
      states.emplace_back(editor->scr.leftClick, editor->scr.rightClick);
    }
  }
};

TEST_F(ClickTest, HeldOverSeveralPollsThenClickedForExactlyOne) {
  startEditor();
  host.act([](pc::Machine&) {});  // the third poll of a held button waits for this step
  machine.mouse.hostButton(pc::Button::Left, true);
  pollTimes(3);
  machine.mouse.hostButton(pc::Button::Left, false);
  pollTimes(2);
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {1, 0}, {2, 0}, {0, 0}}));
}

// Both events come before the first poll, yet the polls still report 1, then 2, then 0, so a fast
// click is not lost.
TEST_F(ClickTest, PressAndReleaseTogetherStillMakeAClick) {
  startEditor();
  machine.mouse.hostButton(pc::Button::Right, true);
  machine.mouse.hostButton(pc::Button::Right, false);
  pollTimes(3);
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 0}}));
}

// The driver reports the middle button as bit 2; the editor tracks only the other two, so
// a middle click is no click, and a middle button held beside the left one changes nothing.
TEST_F(ClickTest, MiddleButtonIsNoClick) {
  startEditor();
  machine.mouse.hostButton(pc::Button::Middle, true);
  machine.mouse.hostButton(pc::Button::Middle, false);
  pollTimes(3);
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {0, 0}}));
  machine.mouse.hostButton(pc::Button::Middle, true);
  editor->scr.pollMouse();
  EXPECT_EQ(editor->scr.mouseButtons, 4);
  states.clear();
  machine.mouse.hostButton(pc::Button::Left, true);
  machine.mouse.hostButton(pc::Button::Left, false);
  pollTimes(3);
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 0}}));
}

TEST_F(ClickTest, BottomRightPixelIsColumn79Row24) {
  startEditor();
  pc::Regs r;
  // Function 4 of interrupt 33h sets the pointer in pixels; at 8 pixels a cell, 639 gives column
  // 79 and 199 gives row 24.
  r.ax = 4;
  r.cx = 639;
  r.dx = 199;
  machine.int33(r);
  editor->scr.pollMouse();
  EXPECT_EQ(editor->scr.mouseCol, 79);
  EXPECT_EQ(editor->scr.mouseRow, 24);
}

TEST_F(ClickTest, ConfineMouseLimitsThePointerToTheBox) {
  startEditor();
  // Both corners belong to the box: a move to 0,0 stops at 60,3 and one to 79,24 stops at 68,6.
  editor->scr.confineMouse(60, 3, 68, 6, 60, 3);
  machine.mouse.hostMove(0, 0);
  editor->scr.pollMouse();
  EXPECT_EQ(editor->scr.mouseCol, 60);
  EXPECT_EQ(editor->scr.mouseRow, 3);
  machine.mouse.hostMove(79, 24);
  editor->scr.pollMouse();
  EXPECT_EQ(editor->scr.mouseCol, 68);
  EXPECT_EQ(editor->scr.mouseRow, 6);
}

struct MonochromeTest : EditorTest {
  MonochromeTest() : EditorTest(true) {}
};

TEST_F(MonochromeTest, MonochromeDisplayTakesTheMonochromeRolesAndSegment) {
  mme::Editor& ed = startEditor();
  EXPECT_TRUE(ed.shell.monochrome);
  EXPECT_EQ(ed.scr.videoSegment, 0xB000);
  EXPECT_EQ(ed.scr.attrStatus, 0x78);
  EXPECT_EQ(ed.scr.attrTitle, 0x07);
  EXPECT_EQ(ed.scr.attrKeyName, 0x0F);
  ed.scr.showStatus("x", 1);
  EXPECT_EQ(attrs(24, 9, 1), "78");
}

TEST_F(ScreenServicesTest, ColourDisplayTakesTheColourRoles) {
  EXPECT_FALSE(editor->shell.monochrome);
  EXPECT_EQ(editor->scr.videoSegment, 0xB800);
  EXPECT_EQ(editor->scr.attrTitle, 0x0B);
  EXPECT_EQ(editor->scr.attrField, 0x1A);
  EXPECT_EQ(editor->scr.attrKeyChar, 0x1F);
}

}  // namespace
