// What the Menu List and Macro List panels share, through the scripted host: one table row
// per panel.
#include "screen/list_panel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "macros/macro_list.h"
#include "menus/menu_list.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"

namespace {

using mmetest::EditorTest;

struct Panel {
  const char* name;
  int captionRow;
  int firstSlotRow;
  // Fills the list to eight entries named E1, E2, ... (the macro list keeps its four) and
  // redraws it.
  void (*fill)(mme::Editor&);
  int16_t mme::EditorState::*first;
};

void PrintTo(const Panel& p, std::ostream* out) {
  *out << p.name << ", caption on row " << p.captionRow;
}

const Panel kPanels[] = {
    {"MenuList", 4, 6,
     [](mme::Editor& ed) {
       for (int i = 1; i <= 8; ++i) mmetest::addMenu(ed.doc, mmetest::numbered("E", i));
       mme::drawMenuList(ed);
     },
     &mme::EditorState::menuListFirst},
    {"MacroList", 14, 16,
     [](mme::Editor& ed) {
       for (int i = 5; i <= 8; ++i) mmetest::addMacro(ed.doc, mmetest::numbered("E", i));
       mme::drawMacroList(ed);
     },
     &mme::EditorState::macroListFirst},
};

const std::string kPlainSlot = "1A1A1A1A1A1A1A1A1A1A";
const std::string kLitSlot = "6D6D6D6D6D6D6D6D6D6D";

struct ListPanelTest : EditorTest, ::testing::WithParamInterface<Panel> {
  std::string slotAttrs(int slot) const {
    const mme::ListSlot s = mme::listSlot(slot, GetParam().firstSlotRow);
    return attrs(s.row, s.col, 10);
  }
};

// The pointer jumps from a lit slot straight onto an arrow and clicks: the redrawn list shows
// other entries, and no slot stays lit, then or at any later poll, with nothing under the
// pointer.
TEST_P(ListPanelTest, AScrollClickStraightFromALitSlotLeavesNoSlotLit) {
  const Panel& p = GetParam();
  host.act([&](pc::Machine&) { p.fill(*editor); });
  host.move(2, p.firstSlotRow)
      .check([&](pc::Machine&) { EXPECT_EQ(slotAttrs(0), kLitSlot); })
      .clickAt(3, p.captionRow)
      .check([&](pc::Machine&) {
        EXPECT_EQ(editor->state.*p.first, 3);
        EXPECT_EQ(slotAttrs(0), kPlainSlot);
      })
      .move(1, p.firstSlotRow)  // a gap: the poll takes the highlight off
      .check([&](pc::Machine&) {
        for (int i = 0; i < 12; ++i) EXPECT_EQ(slotAttrs(i), kPlainSlot) << "slot " << i;
      })
      .move(13, p.firstSlotRow + 2)  // slot 4 lit, then straight onto the right arrow
      .check([&](pc::Machine&) { EXPECT_EQ(slotAttrs(4), kLitSlot); })
      .clickAt(43, p.captionRow)
      .move(1, p.firstSlotRow)
      .check([&](pc::Machine&) {
        EXPECT_EQ(editor->state.*p.first, 0);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(slotAttrs(i), kPlainSlot) << "slot " << i;
      })
      .move(2, p.firstSlotRow)
      .check([&](pc::Machine&) {
        EXPECT_EQ(slotAttrs(0), kLitSlot) << "the highlight still works afterwards";
      });
  run();
  EXPECT_TRUE(host.done());
}

// Over an arrow only zone 1 changes: a click at the boundary leaves the lit slot lit.
TEST_P(ListPanelTest, AClickAtTheBoundaryKeepsTheHighlight) {
  const Panel& p = GetParam();
  host.act([&](pc::Machine&) { p.fill(*editor); });
  host.move(2, p.firstSlotRow).clickAt(43, p.captionRow).check([&](pc::Machine&) {
    EXPECT_EQ(editor->state.*p.first, 0);
    EXPECT_EQ(slotAttrs(0), kLitSlot);
  });
  run();
  EXPECT_TRUE(host.done());
}

INSTANTIATE_TEST_SUITE_P(Panels, ListPanelTest, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
