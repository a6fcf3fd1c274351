/*
 * Plays scripted mouse and keyboard sessions against the menu editor and compares screen cells,
 * attributes and document records with expected values. A test queues moves, clicks, typing and
 * checks on host; they take effect when run() plays them in order, so locals captured by reference
 * must outlive that call. Checks after run() look at what the session left in the document, and
 * host.done() confirms that the script was used up. Adding, renaming, attribute changes and
 * erasing are tested this way, with cancelled and refused variants. The clamp and measuring tests
 * need no session and call their functions on bare records.
 */
#include "menus/menu_commands.h"

#include <gtest/gtest.h>

#include "macros/mouse_action.h"
#include "shell/main_screen.h"
#include "support/menu_fixture.h"

namespace {

using mmetest::MenuEditorTest;
using pc::Button;

// The menu "Main" in slot 0 has its pop-up at column 7, row 7 (four content cells), so its
// command box stands at (13, 9): Rename on row 10, Erase on row 11, Attr. on row 12; the
// attribute dialog at (19, 13) with X_Loc, Y_Loc and Video on rows 14 to 16.
struct MenuCommandsTest : MenuEditorTest {
  // Leaves the command box open with the pointer on Rename, so the next click starts a rename. The
  // box's column 13 is the pop-up's column 7 plus four content cells plus 2; a longer title moves
  // it right.
  void openMainCommands() {
    withMenus({{"Main", {}}});
    openSlot(0);
    host.click(Button::Left);  // the pointer starts on the title line
  }
  // Goes through the Attr. row of the command box and ends with the pointer on X_Loc, so a click
  // straight afterwards edits X_Loc.
  void openMainAttributes() {
    openMainCommands();
    host.move(14, 12).click(Button::Left);
  }
  // The Rename row stands for the whole box; its ten cells include both frame sides.
  bool mainBoxOpen() const { return text(10, 13, 10) == "║ Rename ║"; }
};

TEST_F(MenuCommandsTest, TheAddNewMenuBoxMarksTheCaptionAndLeavesNoTrace) {
  std::vector<std::string> before;
  std::string beforeAttrs;
  // The pointer is moved before the snapshot is taken, so the highlight of the Add place is part
  // of the state that must come back.
  host.move(20, 4)
      .check([&](pc::Machine& m) {
        before = mmetest::screenText(m);
        beforeAttrs = attrs(4) + attrs(5) + attrs(6) + attrs(7);
      })
      .click(Button::Left)
      .check([&](pc::Machine& m) {
        EXPECT_EQ(text(5, 20, 16), "╔══════════════╗");
        EXPECT_EQ(text(6, 20, 16), "║ Add New Menu ║");
        EXPECT_EQ(text(7, 20, 16), "╚══════════════╝");
        EXPECT_EQ(attrs(6, 20, 1), "0C");
        EXPECT_EQ(attrs(4, 17, 13), "7D7D7D7D7D7D7D7D7D7D7D7D7D") << "the Add place stays marked";
        EXPECT_EQ(zone1(), "Add a New Menu");
        // The expected values fit a highlight that flips bits with 77: 0C becomes 7B here, and
        // further down 0D becomes 7A and 00 becomes 77.
        EXPECT_EQ(attrs(6, 22, 2), "7B7B");
        EXPECT_FALSE(m.mouse.pointerVisible());
      })
      .click(Button::Right)
      .check([&](pc::Machine& m) {
        EXPECT_EQ(mmetest::screenText(m), before);
        EXPECT_EQ(attrs(4) + attrs(5) + attrs(6) + attrs(7), beforeAttrs);
        // Cancelling must return the pointer to (20, 4), the cell of the click that opened the
        // box.
        EXPECT_EQ(m.mouse.pointerCol(), 20);
        EXPECT_EQ(m.mouse.pointerRow(), 4);
        EXPECT_TRUE(m.mouse.pointerVisible());
      });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(editor->doc.menuCount, 0);
}

TEST_F(MenuCommandsTest, AnAddedMenuHasTheDefaults) {
  addMenuByBox("Main");
  host.check([&](pc::Machine&) {
    EXPECT_EQ(slotText(0), "Main      ");
    EXPECT_EQ(text(6, 20, 16).substr(0, 1), " ") << "the box closed after the change";
  });
  run();
  ASSERT_EQ(editor->doc.menuCount, 1);
  const mme::PopupMenu& m = menu(0);
  EXPECT_STREQ(m.title, "Main");
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 12);
  EXPECT_EQ(m.attribute, 7);
  // The width follows the title when there are no options: four letters in Main.
  EXPECT_EQ(m.popupWidth, 4);
  EXPECT_EQ(m.optionCount, 0);
}

TEST_F(MenuCommandsTest, TheThirteenthMenuScrollsTheListButTheFourteenthDoesNot) {
  withMenuCount(12);
  addMenuByBox("M13");
  host.check([&](pc::Machine&) {
    // With the first index at 0 the twelve slots end at menu 12, so the 13th would be out of sight
    // and the list moves on by one column of three. M13 has index 12 and so lands in slot 12 - 3 =
    // 9.
    EXPECT_EQ(editor->state.menuListFirst, 3);
    EXPECT_EQ(slotText(0), "M4        ");
    EXPECT_EQ(slotText(9), "M13       ");
  });
  addMenuByBox("M14");
  host.check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.menuListFirst, 3) << "3 + 12 is not below 14";
    EXPECT_EQ(slotText(10), "M14       ");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuCommandsTest, ADuplicateTitleIsRefusedAndTheBoxStaysOpen) {
  addMenuByBox("Main");
  addMenuByBox("Main");
  host.check([&](pc::Machine&) {
        EXPECT_EQ(text(6, 20, 16), "║ Add New Menu ║");
        EXPECT_EQ(editor->doc.menuCount, 1);
        // The list ends in an empty record that menuCount leaves out, so last is that record and
        // not Main.
        EXPECT_STREQ(editor->doc.menus.last->title, "") << "the empty record stays empty";
      })
      .click(Button::Right);
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(pausedZone1, std::vector<std::string>{"Menu Title Duplicated"});
}

TEST_F(MenuCommandsTest, AMenusOwnTitleIsRefusedOnRename) {
  // The uniqueness check makes no exception for the menu being renamed: Main typed over Main is a
  // duplicate of itself.
  openMainCommands();
  host.click(Button::Left).type("Main\r").check([&](pc::Machine&) {
    EXPECT_TRUE(mainBoxOpen());
    EXPECT_STREQ(menu(0).title, "Main");
  });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(pausedZone1, std::vector<std::string>{"Menu Title Duplicated"});
}

TEST_F(MenuCommandsTest, RenameShowsTheNewTitleInTheSlotAndThePanel) {
  openMainCommands();
  // The target is set without redrawing the panel, so the title found there later must have been
  // drawn by the rename.
  host.act([&](pc::Machine&) {
    editor->doc.globalMouseState.targets[mme::Lt_Btn] = &menu(0);
    editor->doc.globalMouseState.kinds[0] = mme::kKindMenu;
  });
  host.click(Button::Left).type("Top\r").check([&](pc::Machine&) {
    EXPECT_FALSE(mainBoxOpen());
    EXPECT_STREQ(menu(0).title, "Top");
    EXPECT_EQ(slotText(0), "Top       ");
    EXPECT_EQ(text(6, 67, 10), "Top       ");
    EXPECT_EQ(text(8, 7, 7), "║ Top ║") << "the pop-up is measured again";
  });
  run();
  EXPECT_TRUE(host.done());
  // The target refers to the record and not to its title, so a rename must leave it pointing at
  // the same menu.
  EXPECT_EQ(editor->doc.globalMouseState.targets[mme::Lt_Btn], mme::Target(&menu(0)));
}

TEST_F(MenuCommandsTest, AttrClosesTheBoxEvenWithoutAChange) {
  openMainAttributes();
  host.check([&](pc::Machine&) {
        EXPECT_EQ(text(13, 19, 15), "╔═════════════╗");
        EXPECT_EQ(text(14, 19, 15), "║ X_Loc:   30 ║");
        EXPECT_EQ(text(15, 19, 15), "║ Y_Loc:   12 ║");
        EXPECT_EQ(text(16, 19, 15), "║ Video:    7 ║");
        EXPECT_EQ(attrs(14, 28, 4), "7A7A7A7A") << "the pointer is on X_Loc";
        EXPECT_EQ(attrs(15, 28, 4), "0D0D0D0D");
        // Video is shown in the attribute it holds, here 7, while the other fields use 0D.
        EXPECT_EQ(attrs(16, 28, 4), "07070707");
        EXPECT_EQ(attrs(12, 15, 6), "7B7B7B7B7B7B") << "Attr. stays marked";
        EXPECT_TRUE(mainBoxOpen());
      })
      .click(Button::Right)
      .check([&](pc::Machine& m) {
        EXPECT_FALSE(mainBoxOpen());
        EXPECT_EQ(text(13, 19, 15), std::string(15, ' '));
        EXPECT_EQ(text(8, 7, 8), "║ Main ║") << "the option list editor is still open";
        // The pointer goes back to the pop-up's title line, the cell from which the command box
        // was opened.
        EXPECT_EQ(m.mouse.pointerCol(), 8);
        EXPECT_EQ(m.mouse.pointerRow(), 8);
        EXPECT_EQ(zone1(), "Modify Menu Entry");
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuCommandsTest, VideoZeroIsDrawnBlackOnBlack) {
  openMainAttributes();
  host.move(20, 16).click(Button::Left).type("0\r").check([&](pc::Machine&) {
    EXPECT_EQ(menu(0).attribute, 0);
    EXPECT_EQ(text(16, 28, 4), "   0");
    EXPECT_EQ(attrs(16, 28, 4), "77777777") << "attribute 0 under the field's highlight bar";
    EXPECT_EQ(attrs(14, 28, 4), "0D0D0D0D");
  });
  host.click(Button::Right).check([&](pc::Machine&) {
    // Eight cells are the four content cells of Main plus two on each side for the frame and its
    // blank.
    EXPECT_EQ(attrs(7, 7, 8), "0000000000000000") << "the pop-up is drawn in its new attribute";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuCommandsTest, AnXThatPutsThePopupPastTheEdgeIsCorrected) {
  // Twenty content cells: the box stands at (29, 9) and the dialog at (35, 13).
  withMenus({{"ABCDEFGHIJKLMNOPQRST", {}}});
  openSlot(0);
  host.click(Button::Left).move(30, 12).click(Button::Left);
  host.click(Button::Left).type("60\r").check([&](pc::Machine&) {
    // The right frame may reach column 77 at most, so x + width + 3 <= 77. With width 20 the
    // largest x is 54, and 60 is cut to that.
    EXPECT_EQ(menu(0).x, 54);
    EXPECT_EQ(text(14, 44, 4), "  54");
  });
  // The limit itself is a valid entry and must not be moved any further.
  host.click(Button::Left).type("54\r").check([&](pc::Machine&) { EXPECT_EQ(menu(0).x, 54); });
  host.move(36, 15).click(Button::Left).type("24\r").check([&](pc::Machine&) {
    EXPECT_EQ(menu(0).y, 21) << "the bottom frame on row 24";
    EXPECT_EQ(text(15, 44, 4), "  21");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuCommandsTest, TheNumberEntryStaysOnTheScreenBesideADialogAtTheRightEdge) {
  // A 25-character title in slot 9: pop-up at column 40, box at 67, dialog moved to 65.
  std::vector<MenuSetup> menus;
  for (int i = 1; i <= 9; ++i) menus.push_back({mmetest::numbered("M", i), {}});
  menus.push_back({"ABCDEFGHIJKLMNOPQRSTUVWXY", {}});
  withMenus(menus);
  openSlot(9);
  // The box column is 40 + 25 + 2 = 67. Six columns further on, as for the shorter titles, the
  // dialog would start at 73 and run off the screen; at 65 its 15 cells end exactly at column 79.
  host.click(Button::Left).move(68, 12).click(Button::Left);
  std::vector<std::string> dialog;
  host.check([&](pc::Machine& m) {
        EXPECT_EQ(text(13, 65, 15), "╔═════════════╗");
        dialog = mmetest::screenText(m);
      })
      .click(Button::Left)
      .check([&](pc::Machine&) {
        // Twelve cells from column 68 also end at column 79.
        EXPECT_EQ(text(15, 68, 12), "╔══X_LOC═══╗");
        EXPECT_EQ(text(17, 68, 12), "╚══════════╝");
      })
      .keys({13})
      .check([&](pc::Machine& m) {
        const std::vector<std::string> now = mmetest::screenText(m);
        for (int r = 0; r < 24; ++r) EXPECT_EQ(now[r], dialog[r]) << "row " << r;
      });
  run();
  EXPECT_TRUE(host.done());
  // Enter without any digits keeps the old value.
  EXPECT_EQ(menu(9).x, 30);
}

TEST_F(MenuCommandsTest, ErasingTheOnlyMenuLeavesTheFreshScreen) {
  std::vector<std::string> fresh, freshAttrs;
  // Queued ahead of openMainCommands(), so it records the screen before any menu exists.
  host.check([&](pc::Machine& m) {
    fresh = mmetest::screenText(m);
    for (int r = 0; r < 25; ++r) freshAttrs.push_back(attrs(r));
  });
  openMainCommands();
  host.move(14, 11)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(zone1(), "Are You Sure ? (L_Btn/Yes)");
        EXPECT_TRUE(mainBoxOpen());
      })
      .click(Button::Right)
      .check([&](pc::Machine&) {
        EXPECT_EQ(editor->doc.menuCount, 1);
        EXPECT_TRUE(mainBoxOpen());
        EXPECT_EQ(zone1(), "Erase this Pop_Up Menu") << "the next hover replaces the question";
      })
      .click(Button::Left)
      .click(Button::Left)
      .check([&](pc::Machine& m) {
        // The two clicks before this were the Erase command, which asks again after the earlier
        // refusal, and the answer yes.
        EXPECT_EQ(editor->doc.menuCount, 0);
        // A pointer left here would name the erased record.
        EXPECT_EQ(editor->state.currentMenu, nullptr);
        // Only the empty end record remains, so both ends of the list are the same record.
        EXPECT_EQ(editor->doc.menus.first, editor->doc.menus.last);
        EXPECT_EQ(mmetest::screenText(m), fresh);
        for (int r = 0; r < 24; ++r) EXPECT_EQ(attrs(r), freshAttrs[r]) << "row " << r;
        EXPECT_TRUE(m.mouse.pointerVisible());
        EXPECT_EQ(m.mouse.pointerCol(), 2);
        EXPECT_EQ(m.mouse.pointerRow(), 6);
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuCommandsTest, ErasingAMenuClearsEveryReferenceToIt) {
  withMenus({{"A", {"Go"}}, {"B", {}}});
  host.act([&](pc::Machine&) {
    mme::PopupMenu* b = &menu(1);
    mme::MouseState& global = editor->doc.globalMouseState;
    // The indexes 0, 1 and 2 of kinds belong to Lt_Btn, Mid_Btn and Rt_Btn, but on the panel their
    // values stand on rows 6, 10 and 8.
    global.targets[mme::Lt_Btn] = b;
    global.kinds[0] = mme::kKindMenu;
    global.targets[mme::Rt_Btn] = &menu(0);
    global.kinds[2] = mme::kKindMenu;
    mme::drawActionValues(*editor, mme::PanelForm::Global, global);
    mme::MenuOption* go = menu(0).firstOption;
    // An option can refer to a menu in two ways, by its follow action and by its own mouse state;
    // both are set so that erasing has to visit both.
    go->followTarget = b;
    go->followKind = mme::kKindMenu;
    go->mouseState.targets[mme::Mid_Btn] = b;
    go->mouseState.kinds[1] = mme::kKindMenu;
  });
  // B in slot 1: pop-up at (7, 9), one content cell, its box at (10, 11) with Erase on row 13.
  openSlot(1);
  host.check([&](pc::Machine&) { EXPECT_EQ(text(6, 67, 10), "B         "); })
      .click(Button::Left)
      .move(11, 13)
      .click(Button::Left)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(text(6, 67, 10), "NO DEFINED");
        EXPECT_EQ(text(8, 67, 10), "A         ") << "Rt_Btn still names A";
        EXPECT_EQ(slotText(0), "A         ");
        EXPECT_EQ(slotText(1), std::string(10, ' '));
      });
  run();
  EXPECT_TRUE(host.done());
  ASSERT_EQ(editor->doc.menuCount, 1);
  const mme::MouseState& global = editor->doc.globalMouseState;
  // A cleared reference becomes none, which differs from the no change of an option's button that
  // was never set.
  EXPECT_TRUE(global.targets[mme::Lt_Btn].isNone());
  EXPECT_EQ(global.targets[mme::Rt_Btn], mme::Target(&menu(0)));
  const mme::MenuOption* go = menu(0).firstOption;
  EXPECT_TRUE(go->followTarget.isNone());
  EXPECT_TRUE(go->mouseState.targets[mme::Mid_Btn].isNone());
  EXPECT_TRUE(go->mouseState.targets[mme::Lt_Btn].isNoChange()) << "other slots keep no change";
}

// The first four fields go into the record; wantX and wantY are the location expected after
// clamping.
struct ClampCase {
  int x, y, width, options;
  int wantX, wantY;
};

TEST(ClampMenuLocation, KeepsTheWholePopupOnTheScreen) {
  // The limits are x <= 74 - width and y <= 21 - options. Width 4 allows x up to 70, so 71 becomes
  // 70; seven options allow y up to 14, so 16 becomes 14. Values at or below a limit stay, down to
  // y = 0 with 20 options.
  const ClampCase cases[] = {
      {60, 12, 20, 0, 54, 12}, {54, 12, 20, 0, 54, 12}, {30, 12, 4, 0, 30, 12},
      {79, 12, 0, 0, 74, 12},  {70, 12, 4, 0, 70, 12},  {71, 12, 4, 0, 70, 12},
      {30, 21, 4, 0, 30, 21},  {30, 22, 4, 0, 30, 21},  {30, 23, 4, 0, 30, 21},
      {30, 14, 4, 7, 30, 14},  {30, 15, 4, 7, 30, 14},  {30, 16, 4, 7, 30, 14},
      {30, 2, 4, 20, 30, 1},   {30, 1, 4, 20, 30, 1},   {30, 0, 4, 20, 30, 0},
  };
  for (const ClampCase& c : cases) {
    mme::PopupMenu m;
    m.x = static_cast<int16_t>(c.x);
    m.y = static_cast<int16_t>(c.y);
    m.popupWidth = static_cast<int16_t>(c.width);
    m.optionCount = static_cast<int16_t>(c.options);
    mme::clampMenuLocation(m);
    EXPECT_EQ(m.x, c.wantX) << c.x << "," << c.y << " w" << c.width << " n" << c.options;
    EXPECT_EQ(m.y, c.wantY) << c.x << "," << c.y << " w" << c.width << " n" << c.options;
    EXPECT_LE(m.y + m.optionCount + 3, 24) << "bottom frame";
    EXPECT_LE(m.x + m.popupWidth + 3, 77) << "right frame";
  }
}

TEST(MeasurePopup, TheWidestTitleSetsTheWidthAndTheLocationFollows) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  mme::PopupMenu* m = mmetest::addMenu(doc, "Menu");
  mmetest::addOption(*m, "Ab");
  mmetest::addOption(*m, "A longer option title");
  mmetest::addOption(*m, "Xyz");
  m->x = 60;
  m->y = 20;
  mme::measurePopup(*m);
  // The second option has 21 characters, more than the title or the other options. Clamping then
  // gives x = 74 - 21 = 53 and, with three options, y = 21 - 3 = 18.
  EXPECT_EQ(m->popupWidth, 21);
  EXPECT_EQ(m->x, 53);
  EXPECT_EQ(m->y, 18);
}

}  // namespace

namespace {

// The tenth menu, in slot 9: its pop-up at (40, 7) and its command box at (52, 9) cover
// columns 67-68 of the Pre-Defined Action values, which must show the change all the same.
struct CoveredValuesTest : MenuCommandsTest {
  // Queues the steps up to the open command box; a test adds its own steps after them and calls
  // run() itself.
  void SetUp() override {
    withMenus({{"M1", {}},
               {"M2", {}},
               {"M3", {}},
               {"M4", {}},
               {"M5", {}},
               {"M6", {}},
               {"M7", {}},
               {"M8", {}},
               {"M9", {}},
               {"LongTitle1", {}}});
    host.act([&](pc::Machine&) {
      editor->doc.globalMouseState.targets[mme::Mid_Btn] = &menu(9);
      editor->doc.globalMouseState.kinds[1] = mme::kKindMenu;
      // Draws the tenth menu's title into the panel before the boxes open, so the old value is on
      // the screen when the command changes it.
      mme::drawActionValues(*editor, mme::PanelForm::Global, editor->doc.globalMouseState);
    });
    openSlot(9);
    host.click(Button::Left);  // the command box, the pointer on Rename
  }
};

TEST_F(CoveredValuesTest, RenameShowsTheNewTitleOnceTheBoxesAreGone) {
  // The right click closes what is still open after the rename, so the value on row 10 can be read
  // uncovered.
  host.click(Button::Left).type("Zed\r").click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(text(10, 67, 10), "Zed       ");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(CoveredValuesTest, EraseShowsNoDefinedOnceTheBoxesAreGone) {
  // Row 11 is Erase, two rows below the top of the box at (52, 9); the second click answers the
  // question with yes.
  host.move(53, 11).click(Button::Left).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(text(10, 67, 10), "NO DEFINED");
  });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(editor->doc.menuCount, 9);
}

}  // namespace
