/*
 * Checks how the menu list draws its twelve slots, scrolls, and turns a pointer cell into a menu.
 * The slots fill downwards, three to a column, so scrolling moves menuListFirst by three and slot
 * i shows menu menuListFirst + i. Most tests queue a mouse script on host and play it with run().
 * The select mode tests instead start the editor themselves and call the poll directly with a
 * pointer cell. In both, menuListHit tells whether the cell holds a menu, and currentMenu tells
 * which one.
 */
#include "menus/menu_list.h"

#include <gtest/gtest.h>

#include "screen/list_panel.h"
#include "shell/main_screen.h"
#include "support/menu_fixture.h"

namespace {

using mmetest::MenuEditorTest;
using pc::Button;

const char* const kBoundary = "End of Menu List Boundary";
const std::string kBlankSlot(10, ' ');

using MenuListTest = MenuEditorTest;

TEST_F(MenuListTest, WithoutMenusTheSlotsAreBlankAndBothArrowsHitTheBoundary) {
  host.check([&](pc::Machine&) {
        for (int i = 0; i < 12; ++i) {
          EXPECT_EQ(slotText(i), kBlankSlot) << "slot " << i;
          // The 6 is the top row of the list; slots then stand on rows 6, 8 and 10, each ten cells
          // wide.
          const mme::ListSlot s = mme::listSlot(i, 6);
          EXPECT_EQ(attrs(s.row, s.col, 10), "1A1A1A1A1A1A1A1A1A1A");
        }
      })
      .move(2, 6)
      .check([&](pc::Machine&) {
        EXPECT_EQ(zone1(), "") << "a blank slot hits nothing";
        EXPECT_FALSE(editor->state.menuListHit);
      })
      .clickAt(3, 4)
      .check([&](pc::Machine&) { EXPECT_EQ(zone1(), "Scrolling Menu List to Left"); })
      .clickAt(43, 4)
      .check([&](pc::Machine&) { EXPECT_EQ(zone1(), "Scrolling Menu List to Right"); });
  run();
  EXPECT_TRUE(host.done());
  // One message for each arrow. It shows only during the pause, after which the arrow's own hover
  // text is back, as the checks above see.
  EXPECT_EQ(pausedZone1, (std::vector<std::string>{kBoundary, kBoundary}));
  EXPECT_EQ(editor->state.menuListFirst, 0);
}

TEST_F(MenuListTest, FourMenusScrollLeftOnceToShowTheFourthAlone) {
  withMenuCount(4);
  host.clickAt(3, 4)
      .check([&](pc::Machine&) {
        // Scrolling left goes on only while a menu is left to show: 0 + 3 is below 4, so M4 comes
        // first. A second step would need 3 + 3 below 4 and is refused.
        EXPECT_EQ(editor->state.menuListFirst, 3);
        EXPECT_EQ(slotText(0), "M4        ");
        for (int i = 1; i < 12; ++i) EXPECT_EQ(slotText(i), kBlankSlot) << "slot " << i;
        EXPECT_TRUE(pausedZone1.empty());
      })
      .click(Button::Left)
      .check([&](pc::Machine&) {
        EXPECT_EQ(editor->state.menuListFirst, 3);
        EXPECT_EQ(pausedZone1, std::vector<std::string>{kBoundary});
      })
      .clickAt(43, 4)
      .check([&](pc::Machine&) {
        EXPECT_EQ(editor->state.menuListFirst, 0);
        EXPECT_EQ(slotText(0), "M1        ");
        EXPECT_EQ(slotText(3), "M4        ");
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuListTest, TwelveMenusStillScrollLeftAlthoughAllAreShown) {
  withMenuCount(12);
  host.check([&](pc::Machine&) { EXPECT_EQ(slotText(11), "M12       "); })
      .clickAt(3, 4)
      .check([&](pc::Machine&) {
        // The same rule applies when nothing is hidden: 0 + 3 is below 12, so the list moves
        // although all twelve menus had a slot.
        EXPECT_EQ(editor->state.menuListFirst, 3);
        EXPECT_EQ(slotText(0), "M4        ");
        EXPECT_EQ(slotText(8), "M12       ");
        EXPECT_EQ(slotText(9), kBlankSlot);
        EXPECT_TRUE(pausedZone1.empty());
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuListTest, ClicksOnGapsBlankSlotsAndRowsBetweenDoNothing) {
  struct Cell {
    int col, row;
    const char* what;
  };
  // Slots cover columns 2-11, 13-22, 24-33 and 35-44. With two menus, slots 0 and 1 are taken, so
  // (13, 6) is the blank slot 3 and (35, 10) the blank slot 11.
  const Cell cells[] = {
      {1, 6, "gap before the first column"},
      {12, 6, "gap"},
      {23, 8, "gap"},
      {34, 10, "gap"},
      {45, 8, "gap after the last column"},
      {13, 6, "blank slot"},
      {35, 10, "blank slot"},
      {5, 5, "row above the slots"},
      {5, 7, "row between slots"},
      {5, 9, "row between slots"},
      {5, 11, "row below the slots"},
      {5, 3, "row above the caption"},
      {10, 4, "caption between the arrow and the Add place"},
  };
  withMenus({{"A", {}}, {"B", {}}});
  std::vector<std::string> before;
  host.check([&](pc::Machine& m) { before = mmetest::screenText(m); });
  for (const Cell& c : cells) {
    // A listed menu is hovered first: the click must not fall back on it.
    host.move(2, 6).clickAt(c.col, c.row).check([&, c](pc::Machine& m) {
      EXPECT_EQ(mmetest::screenText(m), before) << c.what << " " << c.col << "," << c.row;
      EXPECT_EQ(zone1(), "") << c.what;
      EXPECT_EQ(editor->scr.highlightLength, 0) << c.what;
      EXPECT_FALSE(editor->state.menuListHit) << c.what;
      EXPECT_TRUE(m.mouse.pointerVisible()) << c.what << ": no box took the pointer";
    });
  }
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuListTest, HoveringAListedMenuLightsItsSlotAndNamesIt) {
  withMenus({{"A", {}}, {"Second", {}}});
  host.move(9, 8).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Menu List ( Press L_Btn for Editing )");
    EXPECT_EQ(zone2(), "Second");
    // A slot is 1A at rest, and the highlight flips it with 77 to 6D.
    EXPECT_EQ(attrs(8, 2, 10), "6D6D6D6D6D6D6D6D6D6D");
    EXPECT_TRUE(editor->state.menuListHit);
    EXPECT_EQ(editor->state.currentMenu, &menu(1));
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuListTest, ATitleOfTwentyFiveCharactersShowsItsFirstTen) {
  const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  addMenuByBox(title);
  host.move(2, 6).check([&](pc::Machine&) {
    EXPECT_EQ(slotText(0), "ABCDEFGHIJ");
    // Only the slot cuts the title; the second zone shows all 25 characters.
    EXPECT_EQ(zone2(), title);
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MenuListTest, InALongListEverySlotHitsTheMenuItShows) {
  withMenuCount(140);
  host.act([&](pc::Machine&) {
    // Setting the index alone changes nothing on the screen, hence the redraw. From 129, slots 0
    // to 10 show M130 to M140, and slot 11 would be index 140, one past the end.
    editor->state.menuListFirst = 129;
    mme::drawMenuList(*editor);
  });
  for (int i = 0; i < 12; ++i) {
    const mme::ListSlot s = mme::listSlot(i, 6);
    // The slot number is copied into the check, which runs after the loop has ended.
    host.move(s.col + 4, s.row).check([&, i](pc::Machine&) {
      const int index = 129 + i;
      if (index >= 140) {
        EXPECT_FALSE(editor->state.menuListHit);
        EXPECT_EQ(slotText(i), kBlankSlot);
        return;
      }
      const std::string title = mmetest::numbered("M", index + 1);
      EXPECT_TRUE(editor->state.menuListHit) << "slot " << i;
      EXPECT_EQ(editor->state.currentMenu, &menu(index)) << "slot " << i;
      EXPECT_EQ(zone2(), title);
      EXPECT_EQ(mmetest::trimRight(slotText(i)), title);
    });
  }
  run();
  EXPECT_TRUE(host.done());
}

// Select mode is driven by the action chooser: the poll is called with the pointer cell.
struct SelectModeTest : MenuEditorTest {
  // Puts the menus straight into the document and draws the list, as no script is played here.
  void SetUp() override {
    mme::Editor& ed = startEditor();
    for (const char* t : {"A", "B", "C", "D"}) mmetest::addMenu(ed.doc, t);
    mme::drawMenuList(ed);
  }
  // Writes the pointer cell and button state where the poll reads them, then polls once in select
  // mode. Without a third argument the call is a mere hover.
  void poll(int col, int row, uint8_t left = mme::kIdle) {
    editor->scr.mouseCol = static_cast<int16_t>(col);
    editor->scr.mouseRow = static_cast<int16_t>(row);
    editor->scr.leftClick = left;
    mme::pollMenuList(*editor, true);
  }
};

TEST_F(SelectModeTest, AListedMenuIsOfferedForSelection) {
  poll(13, 6);
  EXPECT_TRUE(editor->state.menuListHit);
  // Column 13 begins the second column of slots, so its top cell belongs to slot 3, the menu D.
  EXPECT_EQ(editor->state.currentMenu, &menu(3));
  EXPECT_EQ(zone1(), "Select Menu Entry ( L_Btn/Yes )");
  EXPECT_EQ(zone2(), "D");
  poll(13, 6, mme::kClicked);
  EXPECT_TRUE(editor->state.menuListHit) << "the click is left to the caller";
  EXPECT_TRUE(machine.mouse.pointerVisible());
}

TEST_F(SelectModeTest, AClickOnAGapRightAfterAMenuChoosesNothing) {
  poll(2, 6);
  poll(12, 6, mme::kClicked);
  EXPECT_FALSE(editor->state.menuListHit);
  // currentMenu still names A after the miss, so a caller must look at menuListHit before using
  // it.
  EXPECT_EQ(editor->state.currentMenu, &menu(0)) << "the menu keeps its value";
  EXPECT_EQ(zone1(), "");
  poll(2, 7, mme::kClicked);
  EXPECT_FALSE(editor->state.menuListHit);
}

TEST_F(SelectModeTest, TheAddPlaceIsInactiveButTheArrowsWork) {
  // The same value is expected back after the click, so a box that set the flag to something else
  // would show.
  editor->state.changedFlag = 0x42;
  poll(20, 4);
  EXPECT_EQ(zone1(), "");
  EXPECT_EQ(editor->scr.highlightLength, 0);
  poll(20, 4, mme::kClicked);  // a box would wait for input the script does not have
  EXPECT_EQ(editor->state.changedFlag, 0x42);
  EXPECT_EQ(editor->doc.menuCount, 4);
  poll(3, 4, mme::kClicked);
  // The step is allowed because 0 + 3 is below the four menus.
  EXPECT_EQ(editor->state.menuListFirst, 3);
  EXPECT_EQ(text(6, 2, 10), "D         ");
}

TEST_F(SelectModeTest, MenuTitlesAreUniqueByteForByte) {
  struct Case {
    const char* title;
    bool refused;
  };
  for (const Case c :
       {Case{"A", true}, Case{"a", false}, Case{"D", true}, Case{"A ", false}, Case{"E", false}}) {
    char title[mme::kTitleSize];
    mme::setTitle(title, c.title);
    pausedZone1.clear();
    // The verdict comes back in the buffer: a refused title is emptied in place, an accepted one
    // is left alone. Case and trailing blanks count, so "a" and "A " both differ from "A".
    mme::checkMenuTitleUnique(*editor, title);
    EXPECT_EQ(title[0] == '\0', c.refused) << c.title;
    EXPECT_EQ(pausedZone1, c.refused ? std::vector<std::string>{"Menu Title Duplicated"}
                                     : std::vector<std::string>{})
        << c.title;
    EXPECT_EQ(zone1(), "");
  }
}

}  // namespace
