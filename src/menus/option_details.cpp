/*
 * Edits what an option does when picked: its recorded keys, its follow action and its own mouse
 * state. editOptionDetails draws a box of three lines and polls until a right click; a left click
 * passes the line under the pointer to DetailBox, which runs the editor for it and then confines
 * the pointer to the box again. Everything works on currentOption, which must be set throughout.
 * The pointer is hidden in the box itself and shown only while an action or a mouse state is being
 * chosen.
 */
#include "menus/option_details.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "files/change_history.h"
#include "macros/action_chooser.h"
#include "macros/key_recorder.h"
#include "macros/mouse_action.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

// 50 plus the 30 saved columns reaches the right edge at 80. From row 19 the five rows end at 23,
// which leaves the bottom row uncovered.
constexpr int kMaxCol = 50;
constexpr int kMaxRow = 19;
constexpr int kSaveWidth = 30;
constexpr int kSaveRows = 5;

constexpr const char* kBoxLines[] = {
    "╔═══════════════════════════╗"_cp437, "║ Modify  Macro:  ( No:   ) ║"_cp437,
    "║ Follow Action:            ║"_cp437, "║    Modify  Mouse  State   ║"_cp437,
    "╚═══════════════════════════╝"_cp437,
};

// The Pre-Defined Action panel, which the option's own mouse state borrows.
constexpr int kPanelCol = 49;
// With 19 rows the saved area covers rows 4 to 22, the whole frame that drawMouseStatePanel draws,
// and its 31 columns end at 79.
constexpr int kPanelRow = 4;
constexpr int kPanelWidth = 31;
constexpr int kPanelRows = 19;

enum class DetailItem { Macro, FollowAction, MouseState };

struct DetailLine {
  DetailItem item;
  int length;  // of the bar
  const char* hint;
};
// In the order of the box's lines, since the pointer's row is the index.
constexpr DetailLine kDetailLines[] = {
    {DetailItem::Macro, 14, "Define the Macro Data"},
    {DetailItem::FollowAction, 14, "Define the Follow Action Entry"},
    {DetailItem::MouseState, 24, "Modify Mouse States"},
};

// A loop: the browser build's libc++ has no std::ranges::max.
constexpr int longestBar() {
  // Gives 24, so kBarsEnd is 25 and the bars may reach from column c + 2 to c + 25.
  int longest = 0;
  for (const DetailLine& line : kDetailLines) longest = std::max(longest, line.length);
  return longest;
}

// The bars start at column c + 2; the last cell of the longest one.
constexpr int kBarsEnd = 2 + longestBar() - 1;

struct DetailBox {
  Editor& ed;
  Screen& s;
  int c, r;

  // Looked up at each use, so it follows currentOption; a null there must not get this far.
  MenuOption& option() const { return *ed.state.currentOption; }
  // Over every lit bar: a pointer that stands anywhere on one acts on its line.
  void confine() { s.confineMouse(c + 1, r + 1, c + kBarsEnd, r + 3, c + 1, r + 1); }
  void run(DetailItem item);
  void recordMacro();
  void chooseFollowAction();
  void editMouseState();
};

void DetailBox::run(DetailItem item) {
  switch (item) {
    case DetailItem::Macro:
      recordMacro();
      break;
    case DetailItem::FollowAction:
      chooseFollowAction();
      break;
    case DetailItem::MouseState:
      editMouseState();
      break;
  }
}

// The pointer is hidden throughout the box, the recorder included.
void DetailBox::recordMacro() {
  // Records straight into the option's sequence. The step is noted whatever the recorder did, and
  // the count is redrawn from the result.
  recordKeys(s, option().seq);
  noteChange(ed, std::string("Keys of option ") + option().title);
  drawMacroKeyCount(ed, c, r);
  // Sets the pointer's range again and also moves the pointer to the first line of the box.
  confine();
}

void DetailBox::chooseFollowAction() {
  s.showMouse();
  // The menu list changes currentMenu while the user picks; the option editor needs it.
  PopupMenu* const menu = ed.state.currentMenu;
  // followKind is passed by reference, so chooseAction can write it directly, while the target is
  // stored below only if one was chosen.
  const std::optional<Target> choice = chooseAction(ed, c + 22, r + 1, SlotType::FollowAction,
                                                    PanelForm::Option, option().followKind);
  if (choice) {
    option().followTarget = *choice;
    noteChange(ed, std::string("Follow action of option ") + option().title);
    drawFollowAction(ed, c, r);
  }
  // Restored with or without a choice, since merely pointing at an entry of the menu list already
  // moves currentMenu.
  ed.state.currentMenu = menu;
  s.hideMouse();
  confine();
}

void DetailBox::editMouseState() {
  s.showHints(0, 0, 0, nullptr, nullptr);
  std::array<pc::Cell, size_t{kPanelWidth} * kPanelRows> save;
  // Saved before the panel is drawn over it; the restore after the loop uses the same area.
  s.saveRect(kPanelCol, kPanelRow, kPanelWidth, kPanelRows, save);
  MouseState& state = option().mouseState;
  drawMouseStatePanel(ed, state, PanelForm::Option);
  // Holds the pointer inside the frame, so the caption row, 4, is out of reach.
  s.confineMouse(50, 5, 78, 21, 51, 5);
  s.showMouse();
  PopupMenu* const menu = ed.state.currentMenu;
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    // Changes go into the option's state at once; the right click that ends the loop does not take
    // them back.
    mouseActionPanel(ed, state, PanelForm::Option);
  }
  ed.state.currentMenu = menu;
  s.hideMouse();
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.restoreRect(kPanelCol, kPanelRow, kPanelWidth, kPanelRows, save);
  confine();
}

}  // namespace

void editOptionDetails(Editor& ed, int col, int row) {
  Screen& s = ed.scr;
  // A corner too far right or down is pulled back: column 60, row 22 becomes column 50, row 19.
  // From here on only the corrected corner is used.
  DetailBox box{ed, s, std::min(col, kMaxCol), std::min(row, kMaxRow)};
  const int c = box.c, r = box.r;
  std::array<pc::Cell, size_t{kSaveWidth} * kSaveRows> save;
  s.saveRect(c, r, kSaveWidth, kSaveRows, save);
  for (int i = 0; i < kSaveRows; ++i) s.writeText(c, r + i, kBoxLines[i], 1, s.attrDetailBox);
  drawFollowAction(ed, c, r);
  drawMacroKeyCount(ed, c, r);
  box.confine();
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    const int i = s.mouseRow - r - 1;
    // On a border row there is no line to act on, and the table is not read.
    if (i < 0 || i >= 3) continue;
    const DetailLine& line = kDetailLines[i];
    s.showHints(c + 2, s.mouseRow, line.length, line.hint, box.option().title);
    if (s.leftClick == kClicked) box.run(line.item);
  }
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.restoreRect(c, r, kSaveWidth, kSaveRows, save);
}

void drawFollowAction(Editor& ed, int col, int row) {
  const Titled* target = ed.state.currentOption->followTarget.record();
  // Fills the ten cells after "Follow Action:"; without a target it shows "NO-DEFINED", which is
  // ten characters too.
  drawFieldValue(ed.scr, col + 17, row + 2, target != nullptr ? target->title : "NO-DEFINED", 10,
                 kFieldPlain);
}

void drawMacroKeyCount(Editor& ed, int col, int row) {
  const int count = ed.state.currentOption->seq.keyCount;
  // Stands when no keys are recorded. Otherwise the count is right-aligned in the three cells
  // between "No:" and the bracket, so 7 is drawn as two spaces and the digit.
  char text[8] = "NUL";
  if (count > 0) std::snprintf(text, sizeof text, "%3d", count);
  drawFieldValue(ed.scr, col + 23, row + 1, text, 3, kFieldPlain);
}

}  // namespace mme
