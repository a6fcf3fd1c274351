/*
 * Plays scripted mouse moves, clicks and keys against the editor and checks the panel that binds
 * menus and macros to mouse buttons and movements, for the global state and for that of an option.
 * A test first queues its steps on host; the lambdas given to act and check run later, in order,
 * when run() plays the script. What they share must therefore outlive the queueing, and the
 * document is read inside them. host.done() at the end shows that the script was played through,
 * without which a check that never ran would go unnoticed.
 */
#include "macros/mouse_action.h"

#include <gtest/gtest.h>

#include "support/menu_fixture.h"

namespace {

using mme::PanelForm;
using mmetest::MenuEditorTest;
using mmetest::screenText;
using mmetest::trimRight;
using pc::Button;
using Lines = std::vector<std::string>;

// The value cells of the Pre-Defined Action panel are at column 67 of rows 6 (Lt_Btn),
// 8 (Rt_Btn), 10 (Mid_Btn) and 12-18 (Up, Dn, Lt, Rt_Active). A slot's choice box stands
// at (67, row + 1), its items from row + 2 on, the pointer put on the first.
constexpr int kLtBtnRow = 6, kRtBtnRow = 8, kMidBtnRow = 10, kUpRow = 12, kRtActiveRow = 18;

// Menu "Main" with option "A" in slot 0: its pop-up at column 7, rows 7-11, the option on
// row 10. The option box opens at (13, 11) with Modify on row 14, and Modify opens the
// detail box at (19, 14): Macro on row 15, Follow Action on 16, Modify Mouse State on 17.
class MouseActionTest : public MenuEditorTest {
 protected:
  // Opens the option's mouse state in the panel (the pointer then at (51, 5)).
  void openOptionPanel() {
    openSlot(0);
    host.clickAt(8, 10).clickAt(18, 14).clickAt(22, 17);
  }
  // The global panel needs no steps to reach. The option form needs a menu whose first option
  // exists, so withMenus has to come before this.
  void reachPanel(PanelForm form) {
    if (form == PanelForm::Option) openOptionPanel();
  }
  // These look the document up through editor on each call, and the tests call them from inside
  // steps, while the editor is running.
  mme::MouseState& global() const { return editor->doc.globalMouseState; }
  mme::MouseState& optionState() const { return menu(0).firstOption->mouseState; }
  mme::Macro* macro(int index) const { return mme::macroAt(editor->doc, index); }
  Lines boxAt(int col, int row, int lines) const {
    Lines out;
    // 13 cells are the full width of a choice box with both borders.
    for (int i = 0; i < lines; ++i) out.push_back(text(row + i, col, 13));
    return out;
  }
  // Titles are padded with blanks to the ten cells, so the expected strings are too.
  std::string value(int row) const { return text(row, 67, 10); }
  // Out of every field of the panel: nothing lit.
  void moveOff(PanelForm form) {
    if (form == PanelForm::Global)
      host.move(47, 23);
    else
      host.move(51, 5);
  }
};

// menus says whether the document gets a menu at all. box lists the rows from border to border, so
// its size is the number of items plus two, and firstHint belongs to the item the pointer is put
// on.
struct ChoiceBoxCase {
  const char* name;
  PanelForm form;
  bool menus;
  int row;
  Lines box;
  const char* firstHint;
};
void PrintTo(const ChoiceBoxCase& c, std::ostream* out) {
  *out << c.name;
}

const Lines kButtons = {"╔═══════════╗", "║   MENU    ║", "║   MACRO   ║", "║-  EMPTY  -║",
                        "╚═══════════╝"};
const Lines kMacroOnly = {"╔═══════════╗", "║   MACRO   ║", "║-  EMPTY  -║", "╚═══════════╝"};
const Lines kOptionButtons = {"╔═══════════╗", "║   MENU    ║", "║   MACRO   ║",
                              "║-  EMPTY  -║", "║-NO CHANGE-║", "╚═══════════╝"};
const Lines kOptionMovement = {"╔═══════════╗", "║   MACRO   ║", "║-  EMPTY  -║", "║-NO CHANGE-║",
                               "╚═══════════╝"};

// MENU is offered for a button, and only when a menu exists; movements take macros alone, so
// GlobalMovement has a menu and still gets the short box. The option form adds NO CHANGE as its
// last item.
const ChoiceBoxCase kChoiceBoxCases[] = {
    {"GlobalButton", PanelForm::Global, true, kRtBtnRow, kButtons, "Select Menu Action"},
    {"GlobalButtonWithoutMenus", PanelForm::Global, false, kLtBtnRow, kMacroOnly,
     "Select Macro Action"},
    {"GlobalMovement", PanelForm::Global, true, kUpRow, kMacroOnly, "Select Macro Action"},
    {"OptionButton", PanelForm::Option, true, kMidBtnRow, kOptionButtons, "Select Menu Action"},
    {"OptionMovement", PanelForm::Option, true, kRtActiveRow, kOptionMovement,
     "Select Macro Action"},
};

class ChoiceBoxTest : public MouseActionTest,
                      public ::testing::WithParamInterface<ChoiceBoxCase> {};

TEST_P(ChoiceBoxTest, OffersWhatTheFormAndTheSlotAllowAndLeavesNoMark) {
  const ChoiceBoxCase& c = GetParam();
  if (c.menus) withMenus({{"Main", {"A"}}});
  reachPanel(c.form);
  // The first picture is taken with no field lit, or the comparison at the end would include the
  // bar under the pointer.
  moveOff(c.form);
  std::vector<std::string> before;
  std::string beforeAttrs;
  // The attributes of all 25 rows in one string, so a cell left lit anywhere on the screen shows
  // up.
  auto allAttrs = [&] {
    std::string all;
    for (int row = 0; row < 25; ++row) all += attrs(row);
    return all;
  };
  host.check([&](pc::Machine& m) {
    before = screenText(m);
    beforeAttrs = allAttrs();
    EXPECT_EQ(text(4, 56, 18),
              c.form == PanelForm::Option ? "Modify Mouse State" : "Pre-Defined Action");
  });
  host.clickAt(70, c.row).check([&](pc::Machine& m) {
    EXPECT_EQ(boxAt(67, c.row + 1, static_cast<int>(c.box.size())), c.box);
    // attrs gives two hex digits for each cell, hence twenty for the ten cells of the slot below.
    EXPECT_EQ(attrs(c.row + 2, 67, 1), "0C");
    EXPECT_EQ(attrs(c.row, 67, 10), "6D6D6D6D6D6D6D6D6D6D") << "the slot stays lit";
    EXPECT_EQ(zone1(), c.firstHint);
    // The pointer stands one cell inside the left border, 67 + 1, on the first item.
    EXPECT_EQ(m.mouse.pointerCol(), 68);
    EXPECT_EQ(m.mouse.pointerRow(), c.row + 2);
    EXPECT_FALSE(m.mouse.pointerVisible());
  });
  host.click(Button::Right);
  // Closing the box puts the pointer back on its slot, which lights it again, so it has to be
  // moved away before comparing.
  moveOff(c.form);
  host.check([&](pc::Machine& m) {
    EXPECT_EQ(screenText(m), before) << "the box is gone";
    EXPECT_EQ(allAttrs(), beforeAttrs) << "no cell stays inverted";
    EXPECT_TRUE(m.mouse.pointerVisible());
  });
  run();
  EXPECT_TRUE(host.done());
}

INSTANTIATE_TEST_SUITE_P(Forms, ChoiceBoxTest, ::testing::ValuesIn(kChoiceBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseActionTest, EmptyShowsNoDefinedAndNoChangeShowsNoChange) {
  withMenus({{"Main", {"A"}}});
  // Global Up_Active: EMPTY is its second item.
  host.clickAt(70, kUpRow).clickAt(70, kUpRow + 3).check([&](pc::Machine&) {
    EXPECT_EQ(value(kUpRow), "NO DEFINED");
    EXPECT_TRUE(global().targets[mme::Up_Active].isNone());
    EXPECT_EQ(zone1(), "Set Action when Mouse Move Up") << "the pointer is back on the slot";
    EXPECT_EQ(editor->scr.highlightCol, 67);
  });
  // The option's Lt_Btn: a macro first, then NO CHANGE, its fourth item.
  openOptionPanel();
  // Items start two rows below the slot: for Lt_Btn on row 6, MENU is on 8, MACRO on 9, EMPTY on
  // 10 and NO CHANGE on 11. Picking a macro first sets the kind to '2', so the next step can show
  // that NO CHANGE leaves it.
  host.clickAt(70, kLtBtnRow).clickAt(70, kLtBtnRow + 3).clickAt(3, 18);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(value(kLtBtnRow), "Down      ");
    EXPECT_EQ(optionState().targets[mme::Lt_Btn], mme::Target(macro(1)));
    EXPECT_EQ(optionState().kinds[mme::Lt_Btn], '2');
  });
  host.clickAt(70, kLtBtnRow).clickAt(70, kLtBtnRow + 5).check([&](pc::Machine&) {
    EXPECT_EQ(value(kLtBtnRow), "NO CHANGE ");
    EXPECT_TRUE(optionState().targets[mme::Lt_Btn].isNoChange());
    EXPECT_EQ(optionState().kinds[mme::Lt_Btn], '2') << "no change writes no kind";
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MouseActionTest, AMenuForTheRightButtonWritesOnlyTheThirdKindByte) {
  withMenus({{"Main", {}}, {"Tools", {}}});
  host.act([&](pc::Machine&) {
    // With the kinds preset to '2', a write to the wrong byte becomes visible. On the screen the
    // right button is the second slot, yet its kind is the third byte: a mix-up of the two orders
    // would give "212" instead of "221".
    for (char& k : global().kinds) k = mme::kKindMacro;
  });
  host.clickAt(70, kRtBtnRow).clickAt(70, kRtBtnRow + 2).check([&](pc::Machine& m) {
    EXPECT_EQ(zone1(), "Select Menu Entry ( L_Btn/Yes )");
    EXPECT_EQ(m.mouse.pointerCol(), 2);
    EXPECT_EQ(m.mouse.pointerRow(), 6);
  });
  // Row 8 is the second entry, Tools; the pointer was put on row 6.
  host.clickAt(3, 8).check([&](pc::Machine&) {
    EXPECT_EQ(std::string(global().kinds, 3), "221");
    EXPECT_EQ(global().targets[mme::Rt_Btn], mme::Target(&menu(1)));
    EXPECT_TRUE(global().targets[mme::Mid_Btn].isNone());
    EXPECT_EQ(value(kRtBtnRow), "Tools     ");
    EXPECT_EQ(value(kMidBtnRow), "NO DEFINED");
  });
  // EMPTY releases the target but keeps the kind.
  host.clickAt(70, kRtBtnRow).clickAt(70, kRtBtnRow + 4).check([&](pc::Machine&) {
    EXPECT_EQ(std::string(global().kinds, 3), "221");
    EXPECT_TRUE(global().targets[mme::Rt_Btn].isNone());
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(MouseActionTest, ARightClickWhilePickingChangesNothing) {
  withMenus({{"Main", {}}});
  // The pointer rests on an entry before the right click, so the test would notice if pointing
  // alone were taken as a choice. The kind still being 0 shows that choosing MENU in the box
  // writes nothing until a menu is picked.
  host.clickAt(70, kLtBtnRow).clickAt(70, kLtBtnRow + 2).move(3, 6).click(Button::Right);
  // For a movement the first item is MACRO. Row 18 is the entry that gives "Down" in the test
  // above, so a wrong pick would replace "Up".
  host.clickAt(70, kUpRow).clickAt(70, kUpRow + 2).move(3, 18).click(Button::Right);
  host.check([&](pc::Machine&) {
    EXPECT_TRUE(global().targets[mme::Lt_Btn].isNone());
    EXPECT_EQ(global().kinds[mme::Lt_Btn], 0);
    EXPECT_EQ(global().targets[mme::Up_Active], mme::Target(macro(0)));
    EXPECT_EQ(value(kUpRow), "Up        ");
  });
  run();
  EXPECT_TRUE(host.done());
}

// typed is fed as keys, with \r for Enter. messages are the warnings shown in zone one, in order,
// and empty when the entry must go through without one.
struct SensitivityCase {
  const char* name;
  PanelForm form;
  std::string typed;
  int16_t expected;
  const char* shown;
  std::vector<std::string> messages;
};
void PrintTo(const SensitivityCase& c, std::ostream* out) {
  *out << c.name;
}

class SensitivityTest : public MouseActionTest,
                        public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(SensitivityTest, TheEntryKeepsToTheFormsRange) {
  const SensitivityCase& c = GetParam();
  withMenus({{"Main", {"A"}}});
  reachPanel(c.form);
  // Column 61 lies left of the value, which is lit from 63 to 67: the label belongs to the field
  // as well.
  host.move(61, 20).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "X Movement Sensitivity (Pixel/Mickey)");
    EXPECT_EQ(editor->scr.highlightCol, 63);
    EXPECT_EQ(editor->scr.highlightLength, 5);
  });
  host.click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(text(21, 67, 12), "╔══X_SEN═══╗");
  });
  host.type(c.typed);
  host.check([&](pc::Machine&) {
    const mme::MouseState& state = c.form == PanelForm::Global ? global() : optionState();
    EXPECT_EQ(state.xSensitivity, c.expected);
    EXPECT_EQ(text(20, 63, 5), c.shown);
    EXPECT_EQ(pausedZone1, c.messages);
  });
  run();
  EXPECT_TRUE(host.done());
}

// A refused 0 leaves the entry open, so the 7 after it is taken. The option's value starts at 0,
// shown as NULL, so OptionTakesZero rests on the absence of a message. "32768" has no Enter: the
// warning comes while typing, at the digit that takes 3276 past 32767, and the value stays as it
// was.
const SensitivityCase kSensitivityCases[] = {
    {"GlobalRefusesZero", PanelForm::Global, "0\r7\r", 7, "    7", {"Too small ( Min=    1 )"}},
    {"OptionTakesZero", PanelForm::Option, "0\r", 0, " NULL", {}},
    {"AnEmptyEntryKeepsTheValue", PanelForm::Global, "\r", 5, "    5", {}},
    {"TooLarge", PanelForm::Option, "32768", 0, " NULL", {"Too Large ( Max=32767 )"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, SensitivityTest, ::testing::ValuesIn(kSensitivityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseActionTest, TheYSensitivityHasItsOwnField) {
  host.clickAt(75, 20).type("12\r").check([&](pc::Machine&) {
    // The X value keeps its 5, so the two entries do not write to the same field.
    EXPECT_EQ(global().ySensitivity, 12);
    EXPECT_EQ(global().xSensitivity, 5);
    EXPECT_EQ(text(20, 73, 5), "   12");
  });
  host.move(71, 20).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Y Movement Sensitivity (Pixel/Mickey)");
    EXPECT_EQ(editor->scr.highlightCol, 73);
  });
  run();
  EXPECT_TRUE(host.done());
}

struct ResetCase {
  const char* name;
  Button answer;
  bool reset;
};
void PrintTo(const ResetCase& c, std::ostream* out) {
  *out << c.name;
}

class ResetBoxTest : public MouseActionTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetBoxTest, BindsTheFirstFourMacrosWhateverTheirTitles) {
  const ResetCase& c = GetParam();
  withMenus({{"Main", {}}});
  host.act([&](pc::Machine&) {
    // With the titles changed to R0 to R3, a reset that looked for macros called "Up" or "Down"
    // would find none. The lines below move the other values off their defaults, so that a reset
    // and a refusal leave different states.
    for (int i = 0; i < 4; ++i) mme::setTitle(macro(i)->title, mmetest::numbered("R", i).c_str());
    mme::MouseState& g = global();
    g.targets[mme::Lt_Btn] = &menu(0);
    g.kinds[mme::Lt_Btn] = mme::kKindMenu;
    g.targets[mme::Up_Active] = mme::Target();
    g.targets[mme::Rt_Active] = macro(0);
    g.xSensitivity = 99;
    g.ySensitivity = 98;
  });
  // These live outside the lambdas because one step fills them and a later one compares.
  int bells = 0;
  std::string underBox;
  host.move(55, 4).check([&](pc::Machine&) {
    underBox = text(6, 60, 7);
    EXPECT_EQ(zone1(), "Reset as Initial Action");
    EXPECT_EQ(zone2(), "");
    EXPECT_EQ(editor->scr.highlightCol, 56);
    // 18 is the length of the caption "Pre-Defined Action".
    EXPECT_EQ(editor->scr.highlightLength, 18);
    bells = host.bells;
  });
  host.click(Button::Left).check([&](pc::Machine& m) {
    EXPECT_EQ(text(5, 60, 15), "╔═════════════╗");
    EXPECT_EQ(text(6, 60, 15), "║ Init. Value ║");
    EXPECT_EQ(text(7, 60, 15), "╚═════════════╝");
    EXPECT_EQ(zone1(), "Are You Sure ? (L_Btn/Yes)");
    EXPECT_EQ(attrs(6, 62, 11), "7B7B7B7B7B7B7B7B7B7B7B");
    EXPECT_EQ(attrs(4, 56, 1), "7D") << "the caption stays lit";
    // Counted against the value before the click, so bells rung earlier do not matter.
    EXPECT_EQ(host.bells, bells + 1);
    EXPECT_EQ(m.mouse.pointerCol(), 61);
    EXPECT_EQ(m.mouse.pointerRow(), 6);
  });
  host.click(c.answer).check([&](pc::Machine& m) {
    const mme::MouseState& g = global();
    EXPECT_EQ(text(6, 60, 7), underBox) << "the box is gone";
    EXPECT_EQ(text(7, 60, 15).substr(0, 3), "   ");
    EXPECT_EQ(attrs(4, 56, 18), "7D7D7D7D7D7D7D7D7D7D7D7D7D7D7D7D7D7D")
        << "lit once: by the bar of the pointer put back on the caption";
    EXPECT_EQ(editor->scr.highlightCol, 56);
    EXPECT_EQ(m.mouse.pointerCol(), 57);
    EXPECT_EQ(m.mouse.pointerRow(), 4);
    if (c.reset) {
      EXPECT_TRUE(g.targets[mme::Lt_Btn].isNone());
      EXPECT_EQ(g.kinds[mme::Lt_Btn], mme::kKindMenu) << "kinds stay";
      // The four movement slots follow one another from Up_Active, so slot i gets macro i:
      // Up_Active R0, and the last, Rt_Active, R3.
      for (int i = 0; i < 4; ++i) EXPECT_EQ(g.targets[mme::Up_Active + i], mme::Target(macro(i)));
      EXPECT_EQ(g.xSensitivity, 5);
      EXPECT_EQ(g.ySensitivity, 10);
      EXPECT_EQ(value(kLtBtnRow), "NO DEFINED");
      EXPECT_EQ(value(kUpRow), "R0        ");
      EXPECT_EQ(value(kRtActiveRow), "R3        ");
      EXPECT_EQ(text(20, 63, 5), "    5");
    } else {
      // After No, the values set at the start of the test must still be there.
      EXPECT_EQ(g.targets[mme::Lt_Btn], mme::Target(&menu(0)));
      EXPECT_TRUE(g.targets[mme::Up_Active].isNone());
      EXPECT_EQ(g.xSensitivity, 99);
    }
  });
  host.move(47, 23).check(
      [&](pc::Machine&) { EXPECT_EQ(attrs(4, 56, 18), "0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A"); });
  run();
  EXPECT_TRUE(host.done());
}

INSTANTIATE_TEST_SUITE_P(Answers, ResetBoxTest,
                         ::testing::Values(ResetCase{"Yes", Button::Left, true},
                                           ResetCase{"No", Button::Right, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseActionTest, HoveringASlotShowsItsTargetInZoneTwo) {
  withMenus({{"Main", {"A"}}});
  host.act([&](pc::Machine&) { global().targets[mme::Mid_Btn] = &menu(0); });
  struct Hover {
    int row;
    const char* hint;
    const char* title;
  };
  // From here on this array hides the fixture's global(), which the step queued above still uses.
  const Hover global[] = {{kLtBtnRow, "Set Action when Left Button Press", ""},
                          {kMidBtnRow, "Set Action when Middle Button Press", "Main"},
                          {14, "Set Action when Mouse Move Down", "Down"}};
  for (const Hover& h : global)
    host.move(78, h.row).check([&, h](pc::Machine&) {
      // h is captured by value because the lambda runs after the loop has ended; a reference to it
      // would dangle.
      EXPECT_EQ(zone1(), h.hint);
      EXPECT_EQ(zone2(), h.title);
    });
  host.move(70, 7).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "") << "between the slots nothing is lit";
    EXPECT_EQ(editor->scr.highlightLength, 0);
  });
  openOptionPanel();
  // Column 50 is far left of the value at 67, and the slot still answers: its label counts.
  host.move(50, kRtBtnRow).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Set Action when Right Button Press");
    EXPECT_EQ(zone2(), "") << "no change has no title";
  });
  run();
  EXPECT_TRUE(host.done());
}

// The panel on its own in the option form: the pointer can reach the caption.
TEST_F(MouseActionTest, TheCaptionOffersNoResetInTheOptionForm) {
  // startEditor takes the place of run(), so this test has to poll the mouse and call the panel
  // itself.
  mme::Editor& ed = startEditor();
  std::string underBox;
  // Kept from before the click, to compare the cells where the reset box would open.
  host.check([&](pc::Machine&) { underBox = text(6, 60, 15); });
  host.move(60, 4).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "");
    EXPECT_EQ(ed.scr.highlightLength, 0);
  });
  host.click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(text(6, 60, 15), underBox) << "no reset box";
  });
  try {
    // The loop has no exit of its own; it ends when PowerOff is thrown. The catch must stay
    // outside it, or the polling would go on.
    for (;;) {
      ed.scr.pollMouse();
      mme::mouseActionPanel(ed, ed.doc.globalMouseState, PanelForm::Option);
    }
  } catch (const pc::PowerOff&) {
  }
  EXPECT_TRUE(host.done());
  EXPECT_EQ(ed.doc.globalMouseState.xSensitivity, 5);
}

}  // namespace
