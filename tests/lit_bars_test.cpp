// Where the pointer is reported at absolute cells, as a terminal does, a click anywhere on a
// lit bar acts on its item: every box lets the pointer reach the whole of its bars.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/menu_fixture.h"

namespace {

using mmetest::MenuEditorTest;
using pc::Button;

class LitBars;

struct LitBarCase {
  const char* name;
  // Opens the box with the pointer where the box puts it.
  std::function<void(LitBars&)> open;
  int col, row;       // the cell clicked
  std::string typed;  // after the click, for an entry box it opens
  bool acts;
  // Whether the item acted, looked at once the click and the typing are done.
  std::function<bool(LitBars&)> acted;
};

void PrintTo(const LitBarCase& c, std::ostream* out) {
  *out << c.name;
}

class LitBars : public MenuEditorTest, public ::testing::WithParamInterface<LitBarCase> {
 public:
  using MenuEditorTest::editor;
  using MenuEditorTest::host;
  using MenuEditorTest::text;
  using MenuEditorTest::withMenus;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The option detail box of a menu whose pop-up is four cells wide stands at (19, 14): Macro on
// row 15 and Follow Action on row 16 with bars of 14 cells from column 21, Modify Mouse State
// on row 17 with a bar of 24.
void openDetails(LitBars& t) {
  t.withMenus({{"Main", {"A"}}});
  t.host.clickAt(2, 6).clickAt(8, 10).clickAt(18, 14);
}

// The Add New Menu box at (20, 5): its bar covers columns 22-34 of row 6.
void openAddNewMenu(LitBars& t) {
  t.host.clickAt(20, 4);
}

// The Add New Macro box at (24, 15): its bar covers columns 26-38 of row 16.
void openAddNewMacro(LitBars& t) {
  t.host.clickAt(20, 14);
}

bool recorderOpen(LitBars& t) {
  return has(t.text(4), "Define Macro");
}

bool choiceBoxOpen(LitBars& t) {
  return has(t.text(17), "MENU");
}

bool optionsMouseStateShown(LitBars& t) {
  return has(t.text(4), "Modify Mouse State");
}

bool menuAdded(LitBars& t) {
  return t.editor->doc.menuCount == 1;
}

bool macroAdded(LitBars& t) {
  return t.editor->doc.macroCount == 5;
}

const LitBarCase kCases[] = {
    {"DetailsMacroAtItsBarsEnd", openDetails, 34, 15, "", true, recorderOpen},
    {"DetailsFollowActionAtItsBarsEnd", openDetails, 34, 16, "", true, choiceBoxOpen},
    {"DetailsMouseStateOnItsWords", openDetails, 38, 17, "", true, optionsMouseStateShown},
    {"DetailsMouseStateAtItsBarsEnd", openDetails, 44, 17, "", true, optionsMouseStateShown},
    {"DetailsPastTheLongestBarIsOutside", openDetails, 45, 17, "", false, optionsMouseStateShown},
    {"AddNewMenuOnTheWordMenu", openAddNewMenu, 31, 6, "New\r", true, menuAdded},
    {"AddNewMenuAtItsBarsEnd", openAddNewMenu, 34, 6, "New\r", true, menuAdded},
    {"AddNewMenuOnItsFrameIsOutside", openAddNewMenu, 35, 6, "New\r", false, menuAdded},
    {"AddNewMacroOnTheWordMacro", openAddNewMacro, 35, 16, "Mac\r", true, macroAdded},
    {"AddNewMacroAtItsBarsEnd", openAddNewMacro, 38, 16, "Mac\r", true, macroAdded},
    {"AddNewMacroOnItsFrameIsOutside", openAddNewMacro, 39, 16, "Mac\r", false, macroAdded},
};

TEST_P(LitBars, AClickOnALitBarActsOnItsItem) {
  const LitBarCase& c = GetParam();
  c.open(*this);
  int bellsBefore = 0;
  host.check([&](pc::Machine&) { bellsBefore = host.bells; });
  host.clickAtCell(c.col, c.row);
  if (!c.typed.empty()) host.type(c.typed);
  bool acted = false;
  int bellsAfter = 0;
  host.check([&](pc::Machine&) {
    acted = c.acted(*this);
    bellsAfter = host.bells;
  });
  run();
  ASSERT_TRUE(host.done());
  EXPECT_EQ(acted, c.acts);
  if (!c.acts) {
    EXPECT_GT(bellsAfter, bellsBefore) << "a click outside the box rings";
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, LitBars, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
