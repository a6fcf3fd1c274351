/*
 * Plays scripted mouse and key input against the box that edits one option's details, and compares
 * screen text, attributes, pointer and document with what is expected. A test first queues clicks
 * and check lambdas on host; run() then plays them, so a lambda sees the editor as it stands at
 * its place in the script, and done() confirms that the script was used up. Screen helpers take
 * row before column, while clicks and moves take column before row. The last two tests skip the
 * menus and call editOptionDetails directly, to place the box at the edge of the screen.
 */
#include "menus/option_details.h"

#include <gtest/gtest.h>

#include "support/menu_fixture.h"

namespace {

using mmetest::MenuEditorTest;
using mmetest::screenText;
using pc::Button;

// A menu in slot 0 whose pop-up is W cells wide has its first option on row 10 and the
// option box at column 9 + W, Modify on row 14. Modify opens the detail box at (15 + W, 14):
// Macro on row 15 with the key count at column c + 23, Follow Action on row 16 with its
// target at c + 17, Modify Mouse State on row 17. The follow action's choice box stands at
// (c + 22, 16), its items from row 17 on.
class OptionDetailsTest : public MenuEditorTest {
 protected:
  // Set by openDetails while the script is being built but read by the checks when it plays, so a
  // test must keep to one pop-up width.
  int c = 19;  // the detail box's column for a pop-up 4 cells wide

  // popupWidth must equal the pop-up's content width, or the second click misses Modify. For
  // "Main" it is 4, so c is 19 and the click goes to (18, 14); for "M1" it is 2, giving 17 and
  // (16, 14).
  void openDetails(int popupWidth = 4) {
    c = 15 + popupWidth;
    openSlot(0);
    host.clickAt(8, 10).clickAt(14 + popupWidth, 14);
  }
  // Looks the option up again at each call, so it may be used only in steps that run once the menu
  // exists.
  mme::MenuOption& option() const { return *menu(0).firstOption; }
  mme::Macro* macro(int index) const { return mme::macroAt(editor->doc, index); }
  std::string keyCount() const { return text(15, c + 23, 3); }
  std::string follow() const { return text(16, c + 17, 10); }
  // item counts from 0: MENU, MACRO, EMPTY. The first click opens the choice box from the Follow
  // Action line and the second hits row 17 + item, so item 2 lands on row 19.
  void chooseFollow(int item) { host.clickAt(c + 3, 16).clickAt(c + 24, 17 + item); }
  // Joins the attributes of all 25 rows, so that a bar or mark left behind anywhere shows up as a
  // difference.
  std::string allAttrs() const {
    std::string all;
    for (int row = 0; row < 25; ++row) all += attrs(row);
    return all;
  }
};

TEST_F(OptionDetailsTest, ANewOptionShowsNulAndNoDefined) {
  withMenus({{"Main", {"A"}}});
  openDetails();
  host.check([&](pc::Machine& m) {
    EXPECT_EQ(text(14, 19, 29), "╔═══════════════════════════╗");
    EXPECT_EQ(text(15, 19, 29), "║ Modify  Macro:  ( No:NUL) ║");
    EXPECT_EQ(text(16, 19, 29), "║ Follow Action: NO-DEFINED ║");
    EXPECT_EQ(text(17, 19, 29), "║    Modify  Mouse  State   ║");
    EXPECT_EQ(text(18, 19, 29), "╚═══════════════════════════╝");
    EXPECT_EQ(attrs(14, 19, 1), "0D");
    EXPECT_EQ(attrs(15, 42, 3), "1A1A1A");
    EXPECT_EQ(attrs(16, 36, 10), "1A1A1A1A1A1A1A1A1A1A");
    EXPECT_EQ(zone1(), "Define the Macro Data");
    EXPECT_EQ(zone2(), "A");
    // The bar starts two cells into the box, 19 + 2 = 21, and covers the 14 cells of the Macro
    // label; the pointer rests on the first cell inside the frame.
    EXPECT_EQ(editor->scr.highlightCol, 21);
    EXPECT_EQ(editor->scr.highlightLength, 14);
    EXPECT_EQ(m.mouse.pointerCol(), 20);
    EXPECT_EQ(m.mouse.pointerRow(), 15);
    EXPECT_FALSE(m.mouse.pointerVisible());
  });
  host.move(27, 16).check([&](pc::Machine& m) {
    EXPECT_EQ(m.mouse.pointerCol(), 27);
    EXPECT_EQ(zone1(), "Define the Follow Action Entry");
  });
  host.move(50, 18).check([&](pc::Machine& m) {
    // The move aims at column 50 and row 18, both outside the lines. The third bar takes 24 cells
    // from column 21, so the pointer stops at 21 + 24 - 1 = 44, and on row 17 instead of the
    // frame.
    EXPECT_EQ(m.mouse.pointerCol(), 44) << "the longest bar's last cell is the last it reaches";
    EXPECT_EQ(m.mouse.pointerRow(), 17);
    EXPECT_EQ(zone1(), "Modify Mouse States");
    EXPECT_EQ(zone2(), "A");
    EXPECT_EQ(editor->scr.highlightLength, 24);
  });
  host.click(Button::Right).check([&](pc::Machine&) {
    // Row 14 from column 13 held the option box's Modify line, so seeing the panel's frame there
    // proves that one right click closed both boxes.
    EXPECT_EQ(text(14, 13, 10), "───▌ Macro") << "the option box has closed too";
    EXPECT_EQ(text(15, 19, 29).substr(0, 3), "   ");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, TheKeyCountFillsThreeCells) {
  // Short counts are aligned right. 1000 has four digits for three cells and is cut to its first
  // three, so it reads 100.
  const std::pair<int, const char*> cases[] = {{1, "  1"}, {24, " 24"}, {1000, "100"}};
  withMenus({{"Main", {"A"}}});
  for (const auto& c : cases) {
    // Copied into plain locals and captured by value, because the steps run after this loop has
    // ended. The loop's c also hides the fixture's column c, which keyCount() still uses.
    const int count = c.first;
    const char* const shown = c.second;
    host.act([&, count](pc::Machine&) {
      // The keys are written by index, so room for them is reserved first, and keyCount is then
      // set by hand to match.
      option().seq.reserve(count + 24);
      for (int i = 0; i < count; ++i) option().seq.keys[i] = 'k';
      option().seq.keyCount = static_cast<int16_t>(count);
    });
    openDetails();
    host.check([&, shown](pc::Machine&) { EXPECT_EQ(keyCount(), shown); });
    // The first right click closes the detail and option boxes, the second the pop-up, so the next
    // round can open slot 0 again.
    host.click(Button::Right).click(Button::Right);
  }
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, TheMacroLineRecordsTheOptionsOwnKeys) {
  withMenus({{"Main", {"A"}}});
  openDetails();
  host.click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "L_Btn/Ins, R_Btn/Del") << "the recorder runs";
  });
  // Pressing the right button while the left is held ends the recording. Only the two typed keys
  // may be counted; the button chord adds none.
  host.type("ab").press(Button::Left).press(Button::Right).release(Button::Left);
  host.release(Button::Right).check([&](pc::Machine& m) {
    ASSERT_EQ(option().seq.keyCount, 2);
    EXPECT_EQ(option().seq.keys[0], 'a');
    EXPECT_EQ(option().seq.keys[1], 'b');
    EXPECT_EQ(keyCount(), "  2");
    EXPECT_EQ(text(14, 19, 29), "╔═══════════════════════════╗") << "the box is back";
    EXPECT_EQ(macro(0)->seq.keyCount, 1) << "no macro of the list is touched";
    EXPECT_EQ(editor->doc.macroCount, 4);
    EXPECT_EQ(m.mouse.pointerCol(), 20);
    EXPECT_EQ(m.mouse.pointerRow(), 15);
    EXPECT_FALSE(m.mouse.pointerVisible());
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, AMenuAsFollowActionIsPickedFromThePanelDrawnAfresh) {
  withMenus({{"Main", {"A"}}, {"Tools", {}}});
  openDetails();
  // Taken with the detail box open and compared again after the pick, when the same box must stand
  // over the same screen.
  std::vector<std::string> before;
  std::string beforeAttrs;
  host.check([&](pc::Machine& m) {
    before = screenText(m);
    beforeAttrs = allAttrs();
  });
  host.clickAt(22, 16).check([&](pc::Machine& m) {
    EXPECT_EQ(text(16, 41, 13), "╔═══════════╗");
    EXPECT_EQ(text(17, 41, 13), "║   MENU    ║");
    EXPECT_EQ(text(18, 41, 13), "║   MACRO   ║");
    EXPECT_EQ(text(19, 41, 13), "║-  EMPTY  -║");
    EXPECT_EQ(text(20, 41, 13), "╚═══════════╝") << "no NO CHANGE for a follow action";
    EXPECT_EQ(attrs(16, 21, 14), "7A7A7A7A7A7A7A7A7A7A7A7A7A7A") << "the line stays lit";
    EXPECT_EQ(m.mouse.pointerCol(), 42);
    EXPECT_EQ(m.mouse.pointerRow(), 17);
    EXPECT_FALSE(m.mouse.pointerVisible()) << "hidden while the box is open";
  });
  host.click(Button::Left).check([&](pc::Machine& m) {
    EXPECT_EQ(text(7, 7, 8), "        ") << "the panel covers the pop-up";
    EXPECT_EQ(text(6, 2, 10), "Main      ");
    EXPECT_EQ(m.mouse.pointerCol(), 2);
    EXPECT_EQ(m.mouse.pointerRow(), 6);
    EXPECT_EQ(zone1(), "Select Menu Entry ( L_Btn/Yes )");
  });
  // Menu slots are two rows apart from row 6, so row 8 is the second slot, menu(1).
  host.clickAt(3, 8).check([&](pc::Machine& m) {
    EXPECT_EQ(option().followTarget, mme::Target(&menu(1)));
    EXPECT_EQ(option().followKind, mme::kKindMenu);
    EXPECT_EQ(follow(), "Tools     ");
    EXPECT_EQ(editor->state.currentMenu, &menu(0)) << "the option editor keeps its menu";
    EXPECT_EQ(text(7, 7, 8), "╔══════╗") << "the pop-up is back";
    EXPECT_EQ(m.mouse.pointerCol(), 20);
    EXPECT_EQ(m.mouse.pointerRow(), 15);
    EXPECT_FALSE(m.mouse.pointerVisible());
    // Only row 16 may differ, since it now names the target; follow() has checked that text above.
    // The other rows must match the earlier picture cell for cell.
    std::vector<std::string> expected = before;
    expected[16] = screenText(m)[16];
    EXPECT_EQ(screenText(m), expected);
    EXPECT_EQ(allAttrs(), beforeAttrs) << "no cell stays inverted";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, EmptyClearsTheFollowActionAndKeepsItsKind) {
  withMenus({{"Main", {"A"}}});
  // The target is set straight in the document before the box opens, so the box has to draw it
  // from the option.
  host.act([&](pc::Machine&) {
    option().followTarget = macro(0);
    option().followKind = mme::kKindMacro;
  });
  openDetails();
  host.check([&](pc::Machine&) { EXPECT_EQ(follow(), "Up        "); });
  chooseFollow(2);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(follow(), "NO-DEFINED");
    EXPECT_TRUE(option().followTarget.isNone());
    // The kind outlives the target, so it cannot tell whether a follow action is set; the target
    // has to be asked.
    EXPECT_EQ(option().followKind, mme::kKindMacro);
  });
  // A right click in the box changes nothing.
  host.clickAt(22, 16).click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(follow(), "NO-DEFINED");
    // The choice box began at column 41 and so overlapped the detail box, whose last column is 47.
    // The whole line is compared to see that the covered cells came back.
    EXPECT_EQ(text(17, 19, 29), "║    Modify  Mouse  State   ║") << "the box is gone";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, ALongFollowTargetShowsItsFirstTenCharacters) {
  withMenus({{"Main", {"A"}}});
  // The name has 18 characters and the field 10 cells, which leaves "AVeryLongM". It joins the
  // document's four macros as macro(4).
  host.act([&](pc::Machine&) { mmetest::addMacro(editor->doc, "AVeryLongMacroName"); });
  openDetails();
  chooseFollow(1);
  host.check([&](pc::Machine& m) {
    EXPECT_EQ(text(16, 2, 10), "Up        ") << "the macro panel is drawn afresh";
    EXPECT_EQ(text(14, 18, 11), "Macro  List") << "over the detail box";
    EXPECT_TRUE(m.mouse.pointerVisible());
  });
  host.clickAt(14, 18).check([&](pc::Machine&) {
    EXPECT_EQ(follow(), "AVeryLongM");
    EXPECT_EQ(option().followTarget, mme::Target(macro(4)));
    EXPECT_EQ(option().followKind, mme::kKindMacro);
    EXPECT_EQ(text(14, 19, 29), "╔═══════════════════════════╗") << "the box is back";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, APickFromAScrolledPageLeavesThePanelOnThePageItShows) {
  withMenus({{"M1", {"A"}}, {"M2", {}}, {"M3", {}}, {"M4", {}}});
  openDetails(2);
  chooseFollow(0);
  // The click on row 4 turns the list by a page of three slots, so the first one shown becomes
  // index 3, M4.
  host.clickAt(3, 4).check([&](pc::Machine&) {
    EXPECT_EQ(text(6, 2, 10), "M4        ");
    EXPECT_EQ(editor->state.menuListFirst, 3);
  });
  host.clickAt(3, 6).check([&](pc::Machine&) {
    EXPECT_EQ(option().followTarget, mme::Target(&menu(3)));
    EXPECT_EQ(follow(), "M4        ");
    // The picker shares menuListFirst with the panel underneath, which is still drawn from M1.
    // Were it left at 3, a hit on the first slot would mean M4 while the screen shows M1.
    EXPECT_EQ(editor->state.menuListFirst, 0);
  });
  host.click(Button::Right).click(Button::Right).move(3, 6).check([&](pc::Machine&) {
    EXPECT_EQ(text(6, 2, 10), "M1        ");
    EXPECT_EQ(zone2(), "M1") << "the slot shown is the slot hit";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionDetailsTest, LeavingTheOptionsMouseStateShowsTheGlobalPanelAgain) {
  withMenus({{"Main", {"A"}}, {"Tools", {}}});
  openDetails();
  std::vector<std::string> panel;
  std::string panelAttrs;
  // Clears its outputs first, then reads rows 4 to 22 and columns 49 to 79, the area that both the
  // global panel and the option's own panel occupy.
  auto capture = [&](std::vector<std::string>& t, std::string& a) {
    t.clear();
    a.clear();
    for (int row = 4; row <= 22; ++row) {
      t.push_back(text(row, 49, 31));
      a += attrs(row, 49, 31);
    }
  };
  host.check([&](pc::Machine&) { capture(panel, panelAttrs); });
  host.clickAt(22, 17).check([&](pc::Machine& m) {
    EXPECT_EQ(text(4, 49, 31), "┌────▌ Modify Mouse State ▐───┐");
    // Seven target lines stand on every second row, 6 to 18. A new option overrides none of them.
    for (int row = 6; row <= 18; row += 2) EXPECT_EQ(text(row, 67, 10), "NO CHANGE ") << row;
    EXPECT_EQ(text(20, 63, 5), " NULL");
    EXPECT_EQ(text(20, 73, 5), " NULL");
    EXPECT_EQ(m.mouse.pointerCol(), 51);
    EXPECT_EQ(m.mouse.pointerRow(), 5);
    EXPECT_TRUE(m.mouse.pointerVisible());
  });
  host.move(40, 2).check([&](pc::Machine& m) {
    EXPECT_EQ(m.mouse.pointerCol(), 50);
    EXPECT_EQ(m.mouse.pointerRow(), 5) << "confined to the panel";
  });
  // Lt_Btn: EMPTY, the third item of an option's button box.
  host.clickAt(70, 6).clickAt(70, 10).check([&](pc::Machine& m) {
    // The button's items start two rows below its line: for row 6 the first is on row 8 and EMPTY
    // on row 10; for row 10 the first, MENU, is on row 12.
    EXPECT_EQ(text(6, 67, 10), "NO DEFINED");
    EXPECT_EQ(m.mouse.pointerCol(), 51) << "the chooser puts the pointer at the panel's left";
    EXPECT_EQ(m.mouse.pointerRow(), 6);
  });
  // Mid_Btn: a menu, picked from the list panel drawn over the option editor.
  host.clickAt(70, 10).clickAt(70, 12).clickAt(3, 8).check([&](pc::Machine&) {
    EXPECT_EQ(text(10, 67, 10), "Tools     ");
    EXPECT_EQ(option().mouseState.kinds[mme::Mid_Btn], mme::kKindMenu);
  });
  host.click(Button::Right).check([&](pc::Machine& m) {
    std::vector<std::string> now;
    std::string nowAttrs;
    capture(now, nowAttrs);
    // The picks were stored in the option's own mouse state, so the global panel must come back
    // exactly as captured, in text and attributes.
    EXPECT_EQ(now, panel);
    EXPECT_EQ(nowAttrs, panelAttrs);
    EXPECT_TRUE(option().mouseState.targets[mme::Lt_Btn].isNone());
    EXPECT_TRUE(editor->doc.globalMouseState.targets[mme::Lt_Btn].isNone());
    EXPECT_EQ(editor->doc.globalMouseState.targets[mme::Up_Active], mme::Target(macro(0)));
    EXPECT_EQ(editor->state.currentMenu, &menu(0));
    EXPECT_EQ(m.mouse.pointerCol(), 20);
    EXPECT_EQ(m.mouse.pointerRow(), 15);
    EXPECT_FALSE(m.mouse.pointerVisible());
    EXPECT_EQ(zone1(), "Define the Macro Data") << "the detail box is still open";
  });
  run();
  EXPECT_TRUE(host.done());
}

// The box on its own, asked for beyond its last place.
TEST_F(OptionDetailsTest, TheBoxStaysOnTheScreen) {
  mme::Editor& ed = startEditor();
  mme::PopupMenu* m = mmetest::addMenu(ed.doc, "Main");
  // No click leads here, so the menu and option that the box works on are set by hand before the
  // call.
  ed.state.currentMenu = m;
  ed.state.currentOption = mmetest::addOption(*m, "A");
  host.check([&](pc::Machine& machine) {
    EXPECT_EQ(text(19, 50, 29), "╔═══════════════════════════╗");
    EXPECT_EQ(text(23, 50, 29), "╚═══════════════════════════╝");
    EXPECT_EQ(machine.mouse.pointerCol(), 51);
    EXPECT_EQ(machine.mouse.pointerRow(), 20);
  });
  try {
    // Asked for at (56, 21), the box lands at (50, 19): 29 cells end at column 78 and 5 rows end
    // at row 23. PowerOff is caught so that done() is still checked.
    mme::editOptionDetails(ed, 56, 21);
  } catch (const pc::PowerOff&) {
  }
  EXPECT_TRUE(host.done());
}

// At the lowest place the follow action's choice box moves up and left to stay on the
// screen; the line that called it is lit where it is.
TEST_F(OptionDetailsTest, AMovedChoiceBoxLightsTheLineWhereItIs) {
  mme::Editor& ed = startEditor();
  mme::PopupMenu* m = mmetest::addMenu(ed.doc, "Main");
  ed.state.currentMenu = m;
  ed.state.currentOption = mmetest::addOption(*m, "A");
  std::vector<std::string> before;
  std::string beforeAttrs;
  host.check([&](pc::Machine& machine) {
    before = screenText(machine);
    beforeAttrs = allAttrs();
  });
  host.clickAt(53, 21).check([&](pc::Machine&) {
    // Unmoved, the choice box would start at column 50 + 22 = 72, and its 13 cells would run past
    // column 79. It stands at 66 to 78 instead, on rows 19 to 23.
    EXPECT_EQ(text(19, 66, 13), "╔═══════════╗");
    EXPECT_EQ(text(20, 66, 13), "║   MENU    ║");
    EXPECT_EQ(text(23, 66, 13), "╚═══════════╝");
    EXPECT_EQ(attrs(21, 52, 14), "7A7A7A7A7A7A7A7A7A7A7A7A7A7A");
  });
  host.click(Button::Right).check([&](pc::Machine& machine) {
    // Closing without a pick must restore both the part of the detail box and the part of the
    // screen beyond it that the moved box covered.
    EXPECT_EQ(screenText(machine), before);
    EXPECT_EQ(allAttrs(), beforeAttrs) << "no cell stays inverted";
  });
  try {
    mme::editOptionDetails(ed, 50, 19);
  } catch (const pc::PowerOff&) {
  }
  EXPECT_TRUE(host.done());
}

}  // namespace
