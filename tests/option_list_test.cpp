/*
 * Drives the pop-up that shows a menu's options through scripted clicks and typing: adding,
 * renaming and erasing options, changing the attribute and opening the details. The steps are
 * queued on host and played by run(), so each check lambda sees the state at its place in the
 * script. Positions depend on one another, because the number of options sets the pop-up's top row
 * and the widest title sets the column of the boxes beside it. The last test builds a menu from
 * nothing, saves it and compares the files with the output of mmetool.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/menu_fixture.h"

namespace {

using mmetest::MenuEditorTest;
using mmetest::optionTitles;
using pc::Button;

// A menu in slot 0 has its pop-up at column 7; unless it must move up, its top frame is on
// row 7, the title on row 8, the separator on row 9 and the options from row 10. With W
// content cells the option box stands at column 9 + W, one row below the clicked line:
// Add ↑, Add ↓, Modify, Rename and Erase on its rows 1 to 5, the pointer put on Add ↑ at
// column 14 + W.
using OptionListTest = MenuEditorTest;

TEST_F(OptionListTest, AnEmptyMenuShowsOneEmptyLineWhoseBoxOnlyAdds) {
  withMenus({{"Main", {}}});
  openSlot(0);
  host.check([&](pc::Machine& m) {
        EXPECT_EQ(text(7, 7, 8), "╔══════╗");
        EXPECT_EQ(text(8, 7, 8), "║ Main ║");
        EXPECT_EQ(text(9, 7, 8), "╟──────╢");
        // The blank line stands for the entry that ends the option list. It has an empty title and
        // exists even in an empty menu, which is why firstOption can be the current option here
        // and zone 2 is empty.
        EXPECT_EQ(text(10, 7, 8), "║      ║");
        EXPECT_EQ(text(11, 7, 8), "╚══════╝");
        EXPECT_EQ(attrs(9, 7, 8), "0707070707070707");
        EXPECT_EQ(attrs(6, 2, 10), "6D6D6D6D6D6D6D6D6D6D") << "the slot is marked";
        EXPECT_FALSE(m.mouse.pointerVisible());
        EXPECT_EQ(zone1(), "Modify Menu Entry");
        EXPECT_EQ(zone2(), "Main");
      })
      .move(8, 10)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(text(11, 13, 10), "╔════════╗");
        EXPECT_EQ(text(12, 13, 10), "║  Add   ║");
        EXPECT_EQ(text(13, 13, 10), "╚════════╝");
        EXPECT_EQ(attrs(12, 13, 1), "0C");
        EXPECT_EQ(attrs(10, 9, 4), "70707070") << "the clicked line is marked";
        EXPECT_EQ(zone1(), "Add New Option");
        EXPECT_EQ(zone2(), "");
        EXPECT_EQ(editor->state.currentOption, menu(0).firstOption);
      })
      .click(Button::Left)
      .type("Save\r")
      .check([&](pc::Machine&) {
        EXPECT_EQ(optionTitles(menu(0)), std::vector<std::string>{"Save"});
        EXPECT_STREQ(menu(0).firstOption->title, "Save");
        // The first option takes the place of the blank line, so the pop-up keeps its height and
        // its bottom frame stays on row 11.
        EXPECT_EQ(text(10, 7, 8), "║ Save ║");
        EXPECT_EQ(text(11, 7, 8), "╚══════╝");
        EXPECT_EQ(text(12, 13, 10), "──────────") << "the box closed";
        EXPECT_EQ(zone1(), "Modify Menu Entry") << "the pointer is back on the new line";
        EXPECT_EQ(editor->scr.highlightRow, 10);
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionListTest, TwentyOptionsFitAtRowZeroAndTheTwentyFirstIsRefused) {
  std::vector<std::string> options;
  for (int i = 1; i <= 19; ++i) options.push_back(mmetest::numbered("O", i));
  withMenus({{"Big", options}});
  openSlot(0);
  // 19 options move the pop-up up to row 1: O1 on row 4, its box at (12, 5).
  host.check([&](pc::Machine&) {
        // A pop-up needs four rows besides its options and may not pass row 23. From row 7, 19
        // options would need 7 + 23 = 30 rows, so the top moves to 24 - 23 = 1.
        EXPECT_EQ(text(1, 7, 7), "╔═════╗");
        EXPECT_EQ(attrs(6, 2, 10), "6D6D6D6D6D0707070707")
            << "five cells marked, the pop-up covers the rest";
      })
      .move(8, 4)
      .click(Button::Left)
      .click(Button::Left)
      .type("New\r")
      .check([&](pc::Machine&) {
        // The twentieth option makes 24 rows, so the pop-up fills rows 0 to 23 and the options
        // start on row 3. The next click on row 4 therefore hits O1, no longer the first line.
        EXPECT_EQ(menu(0).optionCount, 20);
        EXPECT_EQ(text(0, 7, 7), "╔═════╗");
        EXPECT_EQ(text(1, 7, 7), "║ Big ║");
        EXPECT_EQ(text(3, 7, 7), "║ New ║");
        EXPECT_EQ(text(22, 7, 7), "║ O19 ║");
        EXPECT_EQ(text(23, 7, 7), "╚═════╝");
      })
      .move(8, 4)
      .click(Button::Left)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        // The count is tested before adding: 19 still lets one more in, 20 does not. So 20 is the
        // most a menu holds, and a twenty-first line would not fit on the rows either.
        EXPECT_EQ(menu(0).optionCount, 20);
        EXPECT_EQ(text(5, 12, 10), "╔════════╗") << "the box stays open";
        EXPECT_EQ(pausedZone1, std::vector<std::string>{"Option Entry > 19, Too Many !"});
      })
      .move(17, 7)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        // The box stands at row 5, so row 7 is Add ↓. The second entry in pausedZone1 shows that
        // this way of adding checks the limit by itself.
        EXPECT_EQ(pausedZone1.size(), 2u) << "Add ↓ is refused too";
        EXPECT_EQ(menu(0).optionCount, 20);
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionListTest, ASlotInRowTenWithTenOptionsMovesThePopupUp) {
  std::vector<std::string> options;
  options.reserve(10);
  for (int i = 0; i < 10; ++i) options.push_back(mmetest::numbered("P", i));
  withMenus({{"A", {}}, {"B", {}}, {"C", options}});
  openSlot(2);
  host.check([&](pc::Machine&) {
        // Below the slot the pop-up would start on row 11 and need 14 rows, 25 in all. It moves up
        // to 24 - 14 = 10 and covers the right half of its own slot.
        EXPECT_EQ(text(10, 7, 6), "╔════╗") << "10 + 11 + 4 > 24: top row 10";
        EXPECT_EQ(text(23, 7, 6), "╚════╝");
        EXPECT_EQ(attrs(10, 2, 5), "6D6D6D6D6D");
      })
      .click(Button::Right)
      .move(5, 7)
      .check([&](pc::Machine&) {
        // The pop-up hid part of this slot, so both its text and its plain attribute have to
        // return. The pointer has been moved off row 10 before the cells are read.
        EXPECT_EQ(slotText(2), "C         ");
        EXPECT_EQ(attrs(10, 2, 10), "1A1A1A1A1A1A1A1A1A1A");
        EXPECT_EQ(text(11, 7, 6), "      ");
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionListTest, AddingAboveTheFirstOptionMakesItFirst) {
  withMenus({{"Main", {"A", "B"}}});
  openSlot(0);
  host.move(8, 10)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        const char* const box[] = {"╔════════╗", "║ Add ↑  ║", "║ Add ↓  ║", "║ Modify ║",
                                   "║ Rename ║", "║ Erase  ║", "╚════════╝"};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(text(11 + i, 13, 10), box[i]);
        // The arrows are the character codes 0x18 and 0x19 in video memory, which text() shows as
        // ↑ and ↓. cell() takes the column first: 13 + 6 = 19.
        EXPECT_EQ(machine.video.cell(19, 12).ch, 0x18);
        EXPECT_EQ(machine.video.cell(19, 13).ch, 0x19);
        EXPECT_EQ(zone1(), "Add New Option Above this One");
        EXPECT_EQ(zone2(), "A");
      })
      .click(Button::Left)
      .type("N\r")
      .check([&](pc::Machine&) {
        EXPECT_EQ(optionTitles(menu(0)), (std::vector<std::string>{"N", "A", "B"}));
        // The list is linked both ways. A new first option must have no predecessor, and the old
        // first one must point back to it.
        EXPECT_EQ(menu(0).firstOption->prev, nullptr);
        EXPECT_EQ(menu(0).firstOption->next->prev, menu(0).firstOption);
      })
      .move(8, 12)  // B
      .click(Button::Left)
      .move(18, 15)
      .click(Button::Left)
      .type("Z\r")
      .check([&](pc::Machine&) {
        // With N, A and B on rows 10 to 12, the box for B opens at row 13 and its Add ↓ is on row
        // 15. Z must go in after B but before the entry that ends the list.
        EXPECT_EQ(optionTitles(menu(0)), (std::vector<std::string>{"N", "A", "B", "Z"}));
        // Titles are centred in the content width: one character in four cells leaves three over,
        // one on the left and two on the right.
        EXPECT_EQ(text(13, 7, 8), "║  Z   ║");
      });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(menu(0).optionCount, 4);
}

TEST_F(OptionListTest, ErasingTheFirstOptionMakesTheSecondFirst) {
  withMenus({{"Main", {"A", "B"}}});
  openSlot(0);
  host.move(8, 10)
      .click(Button::Left)
      .move(18, 16)
      .click(Button::Left)
      .check([&](pc::Machine&) { EXPECT_EQ(zone1(), "Are You Sure ? (L_Btn/Yes)"); })
      .click(Button::Right)
      .check([&](pc::Machine&) {
        // A right click answers no and leaves the pointer on Erase, so of the next two left clicks
        // one asks again and the other confirms.
        EXPECT_EQ(menu(0).optionCount, 2);
        EXPECT_EQ(text(16, 13, 10), "║ Erase  ║") << "the box stays open";
      })
      .click(Button::Left)
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(optionTitles(menu(0)), std::vector<std::string>{"B"});
        EXPECT_EQ(menu(0).firstOption->prev, nullptr);
        // The current option was the one just erased, so the editor must not go on pointing to it.
        EXPECT_EQ(editor->state.currentOption, nullptr);
        EXPECT_EQ(text(10, 7, 8), "║  B   ║");
        EXPECT_EQ(text(11, 7, 8), "╚══════╝");
        // With two options the bottom frame was on row 12. The pop-up is now a row shorter, and
        // what it covered there must be drawn again.
        EXPECT_EQ(text(12, 7, 8), "────────") << "the panel's bottom line is back";
      });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(menu(0).optionCount, 1);
}

TEST_F(OptionListTest, AnOptionsOwnTitleAsksTheDuplicateQuestion) {
  withMenus({{"Main", {"Save"}}});
  openSlot(0);
  host.move(8, 10).click(Button::Left).move(18, 15).click(Button::Left).type("Save\r");
  host.check([&](pc::Machine&) {
        // The search for an equal title does not leave out the option being renamed, so typing its
        // present title again counts as a duplicate.
        EXPECT_EQ(zone1(), "Title Duplicated, Do You Want? (L_B/Yes)");
        EXPECT_EQ(pausedZone1,
                  std::vector<std::string>{"Title Duplicated, Do You Want? (L_B/Yes)"});
      })
      .click(Button::Right)
      .check([&](pc::Machine&) {
        EXPECT_EQ(text(15, 13, 10), "║ Rename ║") << "declined: the box stays open";
        EXPECT_EQ(zone1(), "Redefine Option Title");
      })
      .click(Button::Left)
      .type("Save\r")
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(text(15, 13, 10).substr(0, 1), " ") << "accepted: the box closed";
        EXPECT_EQ(optionTitles(menu(0)), std::vector<std::string>{"Save"});
      })
      .move(8, 10)
      .click(Button::Left)
      .move(18, 13)
      .click(Button::Left)
      .type("Save\r")
      .click(Button::Left)
      .check([&](pc::Machine&) {
        // A duplicate is only asked about, not forbidden: once accepted from Add ↓, two options
        // carry the same title.
        EXPECT_EQ(optionTitles(menu(0)), (std::vector<std::string>{"Save", "Save"}));
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionListTest, ALongOptionTitleWidensThePopupAndMovesTheBoxes) {
  withMenus({{"M", {"A"}}});
  openSlot(0);
  // One content cell: the box at (10, 11), Rename on row 15.
  host.move(8, 10)
      .click(Button::Left)
      .move(11, 15)
      .click(Button::Left)
      .type("A very long option title\r")
      .check([&](pc::Machine&) {
        // The typed title has 24 characters. With a blank and a frame cell on each side the pop-up
        // is 28 cells wide, and the option box moves to column 9 + 24 = 33.
        EXPECT_EQ(menu(0).popupWidth, 24);
        // The 26 frame cells are joined in a loop because ═ takes several bytes in UTF-8, so the
        // string constructor that repeats one char cannot make them.
        EXPECT_EQ(
            text(7, 7, 28), "╔" + [] {
              std::string s;
              for (int i = 0; i < 26; ++i) s += "═";
              return s;
            }() + "╗");
        EXPECT_EQ(text(8, 7, 28), "║            M             ║");
        EXPECT_EQ(text(10, 7, 28), "║ A very long option title ║");
      })
      .move(8, 10)
      .click(Button::Left)
      .check([&](pc::Machine&) { EXPECT_EQ(text(11, 33, 10), "╔════════╗"); })
      .click(Button::Right)
      .move(8, 8)
      .click(Button::Left)
      .check([&](pc::Machine&) { EXPECT_EQ(text(10, 33, 10), "║ Rename ║"); });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionListTest, TheSeparatorRowActsAsTheTitleRow) {
  withMenus({{"Main", {"A"}}});
  openSlot(0);
  host.move(8, 9)
      .check([&](pc::Machine&) {
        EXPECT_EQ(zone1(), "Modify Menu Entry");
        // The pointer is on row 9 but the bar goes to the title on row 8, so a click there opens
        // the title's box at row 9, one below the title and not below the separator.
        EXPECT_EQ(editor->scr.highlightRow, 8);
        EXPECT_EQ(editor->scr.highlightCol, 9);
        EXPECT_EQ(editor->scr.highlightLength, 4);
      })
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(text(9, 13, 10), "╔════════╗");
        EXPECT_EQ(text(10, 13, 10), "║ Rename ║");
        EXPECT_EQ(attrs(8, 9, 4), "70707070") << "the title line is marked";
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(OptionListTest, ThePreviewIsRedrawnInTheNewAttributeAfterAttr) {
  withMenus({{"Main", {"A"}}});
  openSlot(0);
  host.click(Button::Left)
      .move(14, 12)
      .click(Button::Left)
      .move(20, 16)
      .click(Button::Left)
      .type("112\r")
      .check([&](pc::Machine&) {
        // The typed value is stored while the boxes are open, but the pop-up behind them keeps its
        // old attribute until they close.
        EXPECT_EQ(attrs(7, 7, 8), "0707070707070707") << "not before the box closes";
      })
      .click(Button::Right)
      .check([&](pc::Machine&) {
        // 112 is 0x70. Only columns 7 and 8 are compared on these rows, because a line's bar
        // starts at column 9 and has an attribute of its own.
        for (int row = 7; row <= 11; ++row)
          EXPECT_EQ(attrs(row, 7, 8).substr(0, 4), "7070") << "row " << row;
        EXPECT_EQ(attrs(11, 7, 8), "7070707070707070");
      });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(menu(0).attribute, 112);
}

TEST_F(OptionListTest, ClosingTheDetailsOfModifyClosesTheBoxAndChangesNothing) {
  withMenus({{"Main", {"A"}}});
  openSlot(0);
  std::vector<std::string> before;
  std::string beforeAttrs;
  // Taken with the pointer on the title row, where openSlot leaves it. The script ends with a move
  // to (8, 8) so that the bar and status line are the same when compared.
  host.check([&](pc::Machine& m) {
        before = mmetest::screenText(m);
        beforeAttrs = attrs(10) + attrs(14);
      })
      .move(8, 10)
      .click(Button::Left)
      .move(18, 14)
      .check([&](pc::Machine&) { EXPECT_EQ(zone1(), "Modify Option Data"); })
      .click(Button::Left)
      .click(Button::Right)
      .move(8, 8)
      .check([&](pc::Machine& m) {
        EXPECT_EQ(mmetest::screenText(m), before);
        EXPECT_EQ(attrs(10) + attrs(14), beforeAttrs) << "no mark is left";
      });
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(optionTitles(menu(0)), std::vector<std::string>{"A"});
}

TEST_F(OptionListTest, ASessionBuildsAMenuWithTwoOptions) {
  addMenuByBox("Main");
  openSlot(0);
  host.move(8, 10)
      .click(Button::Left)
      .click(Button::Left)
      .type("Save\r")
      .click(Button::Left)  // the pointer is back on Save
      .move(18, 13)
      .click(Button::Left)
      .type("Quit\r")
      .click(Button::Right)
      .check([&](pc::Machine& m) {
        // Leaving the pop-up puts the pointer back on the menu's slot and shows it again; it was
        // hidden while the pop-up was open.
        EXPECT_TRUE(m.mouse.pointerVisible());
        EXPECT_EQ(m.mouse.pointerCol(), 2);
        EXPECT_EQ(m.mouse.pointerRow(), 6);
        EXPECT_EQ(text(7, 7, 8), std::string(8, ' ')) << "the pop-up is gone";
        EXPECT_EQ(slotText(0), "Main      ");
      });
  // Saved from the File box as MAIN.
  host.clickAt(58, 1).clickAt(61, 4).type("main\r").click(Button::Left).click(Button::Right);
  run();
  EXPECT_TRUE(host.done());
  // Stops the test here if the menu is absent, since the lines below use menu(0).
  ASSERT_EQ(mmetest::menuTitles(editor->doc), std::vector<std::string>{"Main"});
  const mme::PopupMenu& m = menu(0);
  EXPECT_EQ(optionTitles(m), (std::vector<std::string>{"Save", "Quit"}));
  EXPECT_EQ(m.optionCount, 2);
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 12);
  EXPECT_EQ(m.attribute, 7);
  EXPECT_EQ(m.popupWidth, 4);
  // Stops at the entry without a successor, so only the real options are checked. A new one has no
  // follow action, but its mouse targets are all "no change", which is a different value from
  // none.
  for (const mme::MenuOption* o = m.firstOption; o->next != nullptr; o = o->next) {
    EXPECT_EQ(o->seq.keyCount, 0) << o->title;
    EXPECT_TRUE(o->followTarget.isNone()) << o->title;
    EXPECT_EQ(o->ownMouseState, 0) << o->title;
    for (const mme::Target& t : o->mouseState.targets) EXPECT_TRUE(t.isNoChange()) << o->title;
    EXPECT_EQ(o->mouseState.xSensitivity, 0);
  }
  // Save and Quit are followed by the closing entry, which has an empty title and is not counted
  // in optionCount.
  const mme::MenuOption* last = m.firstOption->next->next;
  EXPECT_EQ(last->next, nullptr);
  EXPECT_STREQ(last->title, "");
  EXPECT_EQ(last->prev, m.firstOption->next);

  // The editor's files are exactly what mmetool makes of the same text.
  const std::string tool = "'" MME_BIN_DIR "/mmetool'";
  // Opens a single quote that the file name added later closes, so a path with blanks reaches the
  // shell as one argument.
  const std::string at = "'" + drive.path().native() + "/";
  // TOOL.TMU is compiled from the text the editor saved, and TOOL.TMT is the same text formatted
  // anew. Equal bytes mean that the editor's two files agree with each other and with the tool's
  // own layout.
  ASSERT_EQ(std::system((tool + " compile -o " + at + "TOOL.TMU' " + at + "MAIN.TMT'").c_str()), 0);
  ASSERT_EQ(std::system((tool + " format -o " + at + "TOOL.TMT' " + at + "MAIN.TMT'").c_str()), 0);
  EXPECT_EQ(drive.read("MAIN.TMU"), drive.read("TOOL.TMU"));
  EXPECT_EQ(drive.read("MAIN.TMT"), drive.read("TOOL.TMT"));
  // Two empty results would also compare equal, so the image must hold something.
  EXPECT_FALSE(drive.read("MAIN.TMU").empty());
}

}  // namespace
