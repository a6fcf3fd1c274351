/*
 * Tests the macro list: its scrolling, its edit box, the adding of macros and what erasing or
 * renaming does to the places that refer to one. MacroListTest queues mouse and keyboard steps
 * that run() plays against the whole editor, so its checks sit in lambdas. MacroPanelTest instead
 * starts the editor and calls the panel directly, one poll at a time, and reads the result
 * straight away. Two ways of counting meet here: a slot is a place on the visible page, while a
 * macro index counts from the start of the document, and macroListFirst is the difference between
 * them.
 */
#include "macros/macro_list.h"

#include <gtest/gtest.h>

#include <string>

#include "macros/mouse_action.h"
#include "screen/list_panel.h"
#include "shell/main_screen.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"

namespace {

using mmetest::EditorTest;
using mmetest::trimRight;

constexpr auto kLeft = pc::Button::Left;
constexpr auto kRight = pc::Button::Right;
constexpr int kEnter = 13;

// Both ends are included. Four reserved macros come first, so M5 gets index 4 and in general M<n>
// has index n - 1, provided the numbers carry on from the count. The macros go straight into the
// document, so the list is redrawn here.
void addMacros(mme::Editor& ed, int from, int to) {
  for (int n = from; n <= to; ++n) mmetest::addMacro(ed.doc, mmetest::numbered("M", n));
  mme::drawMacroList(ed);
}

class MacroListTest : public EditorTest {
 protected:
  // The title an entry shows, trailing blanks cut.
  std::string entry(int slot) const {
    // Slots run down the columns: 0 to 2 are on rows 16, 18 and 20 of column 2, and slot 3 starts
    // the next column at 13. Slot 4 is therefore at (13, 18). The page has twelve slots, four
    // columns of three.
    const mme::ListSlot at = mme::listSlot(slot, 16);
    return trimRight(text(at.row, at.col, 10));
  }
  // Macros M<from> .. M<to> appended once the editor runs.
  void withMacros(int from, int to) {
    host.act([this, from, to](pc::Machine&) { addMacros(*editor, from, to); });
  }
  // Takes an index in the document, so scrolling does not change its answer, unlike that of
  // entry().
  mme::Macro* macro(int index) const { return mme::macroAt(editor->doc, index); }
  // The edit box of the entry at (col, row): the column of its items and their first row.
  static int boxItemCol(int entryCol) { return entryCol + 7; }
  // The first click opens the edit box, the second picks Erase on row 20 and the third answers the
  // question. This suits macros from index 4 on, because a reserved one is refused before any
  // question is asked.
  void eraseAt(int col, int row) {
    host.clickAt(col, row).clickAt(boxItemCol(col), 20).click(kLeft);
  }
  // Picks Rename on row 19, the same row whichever entry was clicked. The box closes after an
  // accepted title but stays open after a duplicate, so a following step must allow for that.
  void renameAt(int col, int row, const std::string& title) {
    host.clickAt(col, row).clickAt(boxItemCol(col), 19).type(title).keys({kEnter});
  }
  // The click at (20, 14) opens the Add New Macro box with the pointer already on its item, so the
  // next click needs no move.
  void addMacro(const std::string& title) {
    host.clickAt(20, 14).click(kLeft).type(title).keys({kEnter});
  }
  // Out of every region, so that no bar is lit.
  void moveAway() { host.move(47, 23); }
};

TEST_F(MacroListTest, InitialMacrosAndTheLeftArrow) {
  host.check([&](pc::Machine&) {
    EXPECT_EQ(entry(0), "Up");
    EXPECT_EQ(entry(1), "Down");
    EXPECT_EQ(entry(2), "Left");
    EXPECT_EQ(entry(3), "Right");
    for (int slot = 4; slot < 12; ++slot) EXPECT_EQ(entry(slot), "") << slot;
  });
  // Hovering is enough to light the entry and mark it as hit; no button is pressed.
  host.move(3, 16).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Macro List ( Press L_Btn for Editing )");
    EXPECT_EQ(zone2(), "Up");
    EXPECT_EQ(editor->scr.highlightCol, 2);
    EXPECT_EQ(editor->scr.highlightRow, 16);
    EXPECT_EQ(editor->scr.highlightLength, 10);
    EXPECT_TRUE(editor->state.macroListHit);
  });
  host.move(3, 14).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Scrolling Macro List to Left");
    EXPECT_EQ(zone2(), "Up") << "over a scroll zone only zone 1 changes";
    EXPECT_EQ(editor->scr.highlightLength, 10);
  });
  host.click(kLeft).check([&](pc::Machine&) {
    // One click moves the page by a column of three entries, so only the fourth macro, Right, is
    // left in view.
    EXPECT_EQ(editor->state.macroListFirst, 3);
    EXPECT_EQ(entry(0), "Right");
    for (int slot = 1; slot < 12; ++slot) EXPECT_EQ(entry(slot), "") << slot;
    EXPECT_EQ(host.pauses, 0);
  });
  // Another step would start the page at 6, past the four macros, so the page stays and a message
  // pauses the editor.
  host.click(kLeft).check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.macroListFirst, 3);
    EXPECT_EQ(host.pauses, 1) << "End of Macro List Boundary";
  });
  host.clickAt(43, 14).check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.macroListFirst, 0);
    EXPECT_EQ(entry(0), "Up");
  });
  host.click(kLeft).check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.macroListFirst, 0);
    EXPECT_EQ(host.pauses, 2);
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, ThirteenthMacroScrollsIntoView) {
  withMacros(5, 12);
  addMacro("M13");
  host.check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.macroCount, 13);
    // M13 has index 12, one past the last slot. Moving the page on by three puts it in slot 12 - 3
    // = 9, and M14 then fits in slot 10 without a scroll.
    EXPECT_EQ(editor->state.macroListFirst, 3);
    EXPECT_EQ(entry(9), "M13");
    EXPECT_EQ(entry(0), "Right");
    EXPECT_EQ(macro(12)->seq.keyCount, 0);
    EXPECT_EQ(macro(12)->seq.keys, nullptr);
  });
  addMacro("M14");
  host.check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.macroListFirst, 3) << "the fourteenth is in view already";
    EXPECT_EQ(entry(10), "M14");
    // The list ends with a blank record that macroCount leaves out, so last is not the macro just
    // added.
    EXPECT_EQ(editor->doc.macros.last->title[0], '\0');
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, ErasingWhileScrolledLeavesThePageWhereItIs) {
  withMacros(5, 10);
  // Two clicks on the arrow move the page from 0 to 6, where M7 to M10 are shown.
  host.clickAt(3, 14).click(kLeft).check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.macroListFirst, 6);
    EXPECT_EQ(entry(0), "M7");
  });
  // The entries after an erased one move up, so the same cell is clicked four times to remove M7,
  // M8, M9 and M10.
  for (int i = 0; i < 4; ++i) eraseAt(2, 16);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.macroCount, 6);
    EXPECT_EQ(editor->state.macroListFirst, 6);
    for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(entry(slot), "") << slot;
    EXPECT_EQ(editor->state.currentMacro, nullptr);
  });
  host.clickAt(43, 14).check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.macroListFirst, 3);
    EXPECT_EQ(entry(0), "Right");
    EXPECT_EQ(entry(1), "M5");
    EXPECT_EQ(entry(2), "M6");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, ClicksOnGapsBlankEntriesAndBetweenRowsDoNothing) {
  std::vector<std::string> before;
  host.check([&](pc::Machine& m) { before = mmetest::screenText(m); });
  // In order: the gap between two columns, the cells left and right of the list, the blank slot 7,
  // the line between two rows, and the heading row between the arrow and the add place.
  for (auto [col, row] : {std::pair{12, 16}, {1, 18}, {45, 20}, {24, 18}, {5, 17}, {8, 14}}) {
    // The step runs after the loop has ended, so col and row are copied into it; the screen in
    // before is filled by an earlier step and must be taken by reference.
    host.clickAt(col, row).check([&, col = col, row = row](pc::Machine& m) {
      EXPECT_EQ(mmetest::screenText(m), before) << col << "," << row;
      EXPECT_FALSE(editor->state.macroListHit) << col << "," << row;
      EXPECT_EQ(editor->scr.highlightLength, 0) << col << "," << row;
    });
  }
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, ReservedMacrosTakeNewTitlesAndKeysButAreNotErased) {
  std::vector<std::string> underBox;
  host.check([&](pc::Machine&) {
    // Keeps the cells the edit box will cover, to be compared after it closes. They begin at
    // column 8, and the title field of the first entry is on row 16, so the rename does not alter
    // them.
    for (int row = 17; row <= 22; ++row) underBox.push_back(text(row, 8, 17));
  });
  renameAt(2, 16, "Top");
  host.check([&](pc::Machine&) {
    EXPECT_STREQ(macro(0)->title, "Top");
    EXPECT_EQ(entry(0), "Top");
    EXPECT_EQ(trimRight(text(12, 67, 10)), "Top") << "Up_Active shows the new title";
  });
  // Modify: record one more key; the closing gesture leaves the box open.
  host.clickAt(2, 16).clickAt(9, 18).check(
      [&](pc::Machine&) { EXPECT_EQ(trimRight(text(5, 3, 74)), "[UP]"); });
  // Pressing the second button while the first is still down ends the recording. The x is typed
  // before that and so becomes part of the macro.
  host.type("x").press(kLeft).press(kRight).release(kLeft).release(kRight);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(macro(0)->seq.keyCount, 2);
    // The key shown as [UP] is stored as a negative number, while an ordinary character is stored
    // as its own positive code.
    EXPECT_EQ(macro(0)->seq.keys[0], -72);
    EXPECT_EQ(macro(0)->seq.keys[1], 'x');
    EXPECT_EQ(text(18, 8, 10), "║ Modify ║") << "the box is still open";
    EXPECT_EQ(machine.mouse.pointerCol(), 9);
    EXPECT_EQ(machine.mouse.pointerRow(), 18);
  });
  host.clickAt(9, 20).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.macroCount, 4);
    EXPECT_EQ(host.pauses, 1) << "This Macro is Reserved, Cannot Erase";
    EXPECT_EQ(text(20, 8, 10), "║ Erase  ║");
  });
  host.click(kRight).check([&](pc::Machine&) {
    for (int row = 17; row <= 22; ++row) EXPECT_EQ(text(row, 8, 17), underBox[row - 17]) << row;
    EXPECT_EQ(machine.mouse.pointerCol(), 2) << "back on the entry";
    EXPECT_EQ(machine.mouse.pointerRow(), 16);
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, AMacroWithIndexFourCanBeErased) {
  withMacros(5, 6);
  eraseAt(13, 18);
  host.check([&](pc::Machine&) {
    // M6 takes over index 4, and its back link has to lead to the last reserved macro instead of
    // the erased record.
    EXPECT_EQ(editor->doc.macroCount, 5);
    EXPECT_STREQ(macro(4)->title, "M6");
    EXPECT_EQ(macro(4)->prev, macro(3));
    EXPECT_EQ(entry(4), "M6");
    EXPECT_EQ(entry(5), "");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, RightClickOnTheQuestionKeepsTheMacro) {
  withMacros(5, 5);
  host.clickAt(13, 18).clickAt(20, 20).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Are You Sure ? (L_Btn/YES)");
    EXPECT_EQ(host.bells, 1);
  });
  host.click(kRight).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.macroCount, 5);
    EXPECT_EQ(text(20, 19, 10), "║ Erase  ║") << "back in the box";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, AMacrosOwnTitleAndAnotherMacrosAreRefused) {
  // The title is compared with the macro's own as well, so entering an unchanged name counts as a
  // duplicate.
  host.clickAt(2, 16).clickAt(9, 19).type("Up").keys({kEnter}).check([&](pc::Machine&) {
    EXPECT_STREQ(macro(0)->title, "Up");
    EXPECT_EQ(host.pauses, 1) << "Macro Title Duplicated";
    EXPECT_EQ(text(19, 8, 10), "║ Rename ║") << "the box stays open";
    EXPECT_EQ(editor->doc.macros.last->title[0], '\0');
  });
  // The pointer is still on Rename after the refusal, so a click without a move opens the entry
  // field again.
  host.click(kLeft).type("Left").keys({kEnter}).check([&](pc::Machine&) {
    EXPECT_STREQ(macro(0)->title, "Up");
    EXPECT_EQ(host.pauses, 2);
  });
  host.click(kLeft).type("up").keys({kEnter}).check([&](pc::Machine&) {
    EXPECT_STREQ(macro(0)->title, "up") << "case counts";
    EXPECT_EQ(editor->doc.macros.last->title[0], '\0') << "the empty record stays empty";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, CancelledAddKeepsTheBoxOpenAndAddsNothing) {
  // The first right click ends only the typing and leaves the box; the second closes the box and
  // puts the pointer back where it was opened.
  host.clickAt(20, 14).click(kLeft).type("New").click(kRight).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.macroCount, 4);
    EXPECT_EQ(text(16, 24, 17), "║ Add New Macro ║");
  });
  host.click(kRight).check([&](pc::Machine&) {
    EXPECT_EQ(machine.mouse.pointerCol(), 20);
    EXPECT_EQ(machine.mouse.pointerRow(), 14);
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, GlobalSlotFollowsARenameAndIsReleasedByAnErase) {
  host.act([this](pc::Machine&) {
    addMacros(*editor, 5, 5);
    mme::MenuData& doc = editor->doc;
    doc.globalMouseState.targets[mme::Lt_Btn] = macro(4);
    doc.globalMouseState.kinds[0] = mme::kKindMacro;
    // A menu with one option that names the macro twice.
    mme::MenuOption* option = mmetest::addOption(*mmetest::addMenu(doc, "Main"), "");
    option->followTarget = macro(4);
    option->followKind = mme::kKindMacro;
    option->mouseState.targets[mme::Up_Active] = macro(4);
    // The targets were set directly in the document, so the panel shows M5 only after this redraw.
    mme::drawActionValues(*editor, mme::PanelForm::Global, doc.globalMouseState);
  });
  host.check([&](pc::Machine&) { EXPECT_EQ(trimRight(text(6, 67, 10)), "M5"); });
  renameAt(13, 18, "Fire");
  host.check([&](pc::Machine&) {
    EXPECT_EQ(trimRight(text(6, 67, 10)), "Fire");
    // The slot refers to the macro's record and not to its title, so it still matches after the
    // rename.
    EXPECT_EQ(editor->doc.globalMouseState.targets[mme::Lt_Btn], mme::Target(macro(4)));
  });
  eraseAt(13, 18);
  host.check([&](pc::Machine&) {
    const mme::MenuData& doc = editor->doc;
    EXPECT_EQ(text(6, 67, 10), "NO DEFINED");
    EXPECT_TRUE(doc.globalMouseState.targets[mme::Lt_Btn].isNone());
    const mme::MenuOption* option = doc.menus.first->firstOption;
    EXPECT_TRUE(option->followTarget.isNone());
    EXPECT_TRUE(option->mouseState.targets[mme::Up_Active].isNone());
    // Dn_Active did not refer to the macro and must keep its no-change value; the places that did
    // refer to it become none, which is a different state.
    EXPECT_TRUE(option->mouseState.targets[mme::Dn_Active].isNoChange());
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MacroListTest, TheEntryStaysLitWhileItsBoxIsOpenAndNothingStaysInverted) {
  std::string row20, row14;
  host.check([&](pc::Machine&) {
    row20 = attrs(20);
    row14 = attrs(14);
  });
  // "Left" on row 20: the box reaches down over part of its entry.
  host.clickAt(2, 20).move(9, 18).check([&](pc::Machine&) {
    // The box starts at column 8, so only columns 2 to 7 of the ten-cell bar can be seen. The bar
    // is an exclusive or: 0x1A becomes 0x6D, and a second pass with 0x77 gives 0x1A again. A bar
    // drawn and cleared an unequal number of times would leave the row inverted.
    for (int col = 2; col <= 7; ++col)
      EXPECT_EQ(machine.video.cell(col, 20).attr, 0x1A ^ 0x77) << col;
    EXPECT_EQ(text(20, 8, 10), "║ Erase  ║");
    EXPECT_EQ(editor->scr.highlightCol, 10) << "the bar is on Modify";
    EXPECT_EQ(editor->scr.highlightRow, 18);
  });
  host.click(kRight);
  moveAway();
  host.check([&](pc::Machine&) { EXPECT_EQ(attrs(20), row20); });
  host.clickAt(20, 14).check([&](pc::Machine&) {
    // The bar covers "Macro  List", columns 18 to 28, and one cell on either side; 0x0A is the
    // colour of the panel when unlit.
    for (int col = 17; col <= 29; ++col) EXPECT_NE(machine.video.cell(col, 14).attr, 0x0A) << col;
  });
  host.click(kRight);
  moveAway();
  host.check([&](pc::Machine&) { EXPECT_EQ(attrs(14), row14); });
  run();
  EXPECT_TRUE(host.done());
}

// The panel polled directly, with the pointer cell and click states set by the test.
class MacroPanelTest : public EditorTest {
 protected:
  void SetUp() override { startEditor(); }
  // Stands in for one round of the main loop: it sets the pointer cell and the left button state,
  // then calls the panel once. The results stay in the editor's state for the caller to read.
  void poll(int col, int row, bool click = false, bool selectMode = false) {
    mme::Screen& s = editor->scr;
    s.mouseCol = static_cast<int16_t>(col);
    s.mouseRow = static_cast<int16_t>(row);
    s.leftClick = click ? mme::kClicked : mme::kIdle;
    mme::macroListPanel(*editor, selectMode);
  }
};

TEST_F(MacroPanelTest, SelectModeChoosesOnlyListedMacros) {
  mme::Editor& ed = *editor;
  poll(3, 16, true, true);
  EXPECT_TRUE(ed.state.macroListHit);
  EXPECT_EQ(ed.state.currentMacro, mme::macroAt(ed.doc, 0));
  EXPECT_EQ(zone1(), "Select Macro Entry ( L_Btn/Yes )");
  EXPECT_EQ(ed.scr.highlightLength, 10);
  for (auto [col, row] : {std::pair{12, 16}, {24, 16}, {5, 17}}) {
    // Lights the first entry again before each miss, so the checks below show that the hit flag
    // and the bar are really cleared and were not merely unset already.
    poll(3, 16, false, true);
    poll(col, row, true, true);
    EXPECT_FALSE(ed.state.macroListHit) << col << "," << row;
    EXPECT_EQ(ed.scr.highlightLength, 0);
  }
}

TEST_F(MacroPanelTest, SelectModeLeavesTheAddPlaceAloneButScrolls) {
  mme::Editor& ed = *editor;
  // The same cell opens the Add New Macro box in the normal mode; while selecting, it gives no
  // prompt, no bar and no new macro.
  poll(20, 14, true, true);
  EXPECT_EQ(zone1(), "");
  EXPECT_EQ(ed.scr.highlightLength, 0);
  EXPECT_EQ(ed.doc.macroCount, 4);
  poll(3, 14, true, true);
  EXPECT_EQ(ed.state.macroListFirst, 3);
  poll(43, 14, true, true);
  EXPECT_EQ(ed.state.macroListFirst, 0);
}

TEST_F(MacroPanelTest, EveryEntryOfALongListHitsTheMacroItShows) {
  mme::Editor& ed = *editor;
  addMacros(ed, 5, 141);
  // The page starts at 129, so slots 0 to 11 show indices 129 to 140, the last twelve of 141
  // macros. These indices are too large for a signed byte. The list has to be drawn again because
  // addMacros drew it from the old start.
  ed.state.macroListFirst = 129;
  mme::drawMacroList(ed);
  for (int slot = 0; slot < 12; ++slot) {
    const mme::ListSlot at = mme::listSlot(slot, 16);
    // An entry is ten cells wide, so adding 9 tests its last cell, where an error in the width
    // would show first.
    poll(at.col + 9, at.row);
    ASSERT_TRUE(ed.state.macroListHit) << slot;
    EXPECT_EQ(ed.state.currentMacro, mme::macroAt(ed.doc, 129 + slot)) << slot;
    EXPECT_EQ(zone2(), mmetest::numbered("M", 130 + slot));
  }
}

}  // namespace
