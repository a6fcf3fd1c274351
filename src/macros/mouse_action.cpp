/*
 * Shows and edits a mouse state: seven action slots and two sensitivities, for the global state or
 * for an option's own. mouseActionPanel is one poll: it finds the field under the pointer from the
 * same tables that drive the drawing, runs that field's editor, and redraws the values if the
 * editor reports a change. Each editor stores its value first and then notes the step in the
 * change history.
 */
#include "macros/mouse_action.h"

#include <array>
#include <cstdio>
#include <string>

#include "files/change_history.h"
#include "macros/action_chooser.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

constexpr int kCaptionRow = 4;
constexpr int kValueCol = 67;
constexpr int kSensitivityRow = 20;
// The largest value an int16_t holds, which is the type of both sensitivities.
constexpr int kMaxSensitivity = 32767;

// The panel's rows follow the labels: the right button stands above the middle one.
struct SlotLine {
  // Indexes the state's targets and kSlotNames, and for button slots its kinds too.
  Slot slot;
  int row;
  SlotType type;
  const char* hint;
};
constexpr SlotLine kSlotLines[] = {
    {Lt_Btn, 6, SlotType::Button, "Set Action when Left Button Press"},
    {Rt_Btn, 8, SlotType::Button, "Set Action when Right Button Press"},
    {Mid_Btn, 10, SlotType::Button, "Set Action when Middle Button Press"},
    {Up_Active, 12, SlotType::Movement, "Set Action when Mouse Move Up"},
    {Dn_Active, 14, SlotType::Movement, "Set Action when Mouse Move Down"},
    {Lt_Active, 16, SlotType::Movement, "Set Action when Mouse Move Left"},
    {Rt_Active, 18, SlotType::Movement, "Set Action when Mouse Move Right"},
};

// One entry ties a screen area to a member of MouseState. The areas follow the label drawn from
// column 52: its X stands at column 60 and its Y at 70, and the five-cell values start at 63 and
// 73.
struct SensitivityField {
  int left, right;  // where the mouse selects it
  int valueCol;
  const char* hint;
  const char* label;
  int16_t MouseState::*value;
  const char* step;  // what undo and redo call the change
};
constexpr SensitivityField kSensitivities[] = {
    {60, 68, 63, "X Movement Sensitivity (Pixel/Mickey)", "X_SEN", &MouseState::xSensitivity,
     "Set X sensitivity"},
    {70, 78, 73, "Y Movement Sensitivity (Pixel/Mickey)", "Y_SEN", &MouseState::ySensitivity,
     "Set Y sensitivity"},
};

// A change of the global state, or of the option's own that the panel shows.
void noteStateChange(Editor& ed, PanelForm form, const std::string& what) {
  // The option form takes the title from currentOption, so that must be the option whose state is
  // being edited.
  if (form == PanelForm::Global)
    noteChange(ed, what);
  else
    noteChange(ed, what + " of option " + ed.state.currentOption->title);
}

const SlotLine* slotLineAt(int col, int row) {
  // Columns 50 to 78 are the inside of the frame. The rows between two lines, such as 7, match no
  // slot.
  if (col < 50 || col > 78) return nullptr;
  for (const SlotLine& line : kSlotLines)
    if (line.row == row) return &line;
  return nullptr;
}

const SensitivityField* sensitivityAt(int col, int row) {
  if (row != kSensitivityRow) return nullptr;
  for (const SensitivityField& f : kSensitivities)
    if (col >= f.left && col <= f.right) return &f;
  return nullptr;
}

bool onCaption(int col, int row, PanelForm form) {
  // Columns 54 to 75 run from one half block of the drawn caption to the other. Only the global
  // form has the reset.
  return form == PanelForm::Global && row == kCaptionRow && col >= 54 && col <= 75;
}

// "Init. Value": true when the user said yes and the state was reset.
bool runResetBox(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  s.showHints(0, 0, 0, nullptr, nullptr);
  // Inverting the same 18 cells again at the end brings the caption back.
  s.invertCells(56, kCaptionRow, 18);
  std::array<pc::Cell, size_t{15} * 7> save;
  // Taken before the box is drawn, and restored with the same corner and size.
  s.saveRect(60, 5, 15, 7, save);
  s.writeText(60, 5, "╔═════════════╗"_cp437, 1, s.attrCommandBox);
  s.writeText(60, 6, "║ Init. Value ║"_cp437, 1, s.attrCommandBox);
  s.writeText(60, 7, "╚═════════════╝"_cp437, 1, s.attrCommandBox);
  s.confineMouse(61, 6, 73, 6, 61, 6);
  s.showHints(62, 6, 11, "Are You Sure ? (L_Btn/Yes)", nullptr);
  s.bell();
  const bool reset = waitForAnswer(s);
  if (reset) {
    resetGlobalMouseState(ed.doc);
    noteChange(ed, "Init. Value");
  }
  // Done for either answer: the pointer was held inside the box's one line, and now gets the whole
  // screen back, starting on the caption.
  s.confineMouse(0, 0, 79, 24, 57, kCaptionRow);
  s.restoreRect(60, 5, 15, 7, save);
  s.invertCells(56, kCaptionRow, 18);
  s.showMouse();
  return reset;
}

// Runs at every poll with the pointer on the line, not just on a click: chooseAction handles the
// mouse itself and gives no value while nothing is chosen.
bool pollSlot(Editor& ed, MouseState& state, PanelForm form, const SlotLine& line) {
  Screen& s = ed.scr;
  const Titled* target = state.targets[line.slot].record();
  s.showHints(kValueCol, line.row, 10, line.hint, target != nullptr ? target->title : nullptr);
  // Movement slots keep no kind: theirs goes to a byte that is thrown away.
  char scratch = 0;
  // A reference, so what chooseAction writes to the kind of a button lands directly in the state.
  char& kind = line.type == SlotType::Button ? state.kinds[line.slot] : scratch;
  const std::optional<Target> choice = chooseAction(ed, kValueCol, line.row, line.type, form, kind);
  if (!choice) return false;
  state.targets[line.slot] = *choice;
  noteStateChange(ed, form, std::string("Set ") + kSlotNames[line.slot]);
  return true;
}

bool pollSensitivity(Editor& ed, MouseState& state, PanelForm form, const SensitivityField& f) {
  Screen& s = ed.scr;
  s.showHints(f.valueCol, kSensitivityRow, 5, f.hint, nullptr);
  if (s.leftClick != kClicked) return false;
  // An option's 0 leaves the driver's sensitivity as it is; the global state needs one.
  const int min = form == PanelForm::Global ? 1 : 0;
  // -1 lies below both minimums, so finding it afterwards means that nothing was entered.
  int16_t value = -1;
  EntryBoxSave save;
  editNumber(s, 67, 21, f.label, value, kMaxSensitivity, min, save);
  if (value == -1) return false;
  state.*f.value = value;
  noteStateChange(ed, form, f.step);
  return true;
}

// Both forms of the text fill five cells, so a short value covers a longer old one: 8 becomes four
// spaces and the digit.
void drawSensitivity(Screen& s, int col, int value, PanelForm form) {
  char text[8];
  if (value == 0 && form == PanelForm::Option)
    std::snprintf(text, sizeof text, " NULL");
  else
    std::snprintf(text, sizeof text, "%5d", value);
  drawFieldValue(s, col, 20, text, 5, form == PanelForm::Option ? kFieldOption : kFieldGlobal);
}

}  // namespace

void drawMouseStatePanel(Editor& ed, const MouseState& state, PanelForm form) {
  Screen& s = ed.scr;
  const int a = s.attrPanel;
  s.writeText(49, 4, "┌────▌ Pre-Defined Action ▐───┐"_cp437, 1, a);
  for (int row = 5; row <= 21; ++row) {
    s.writeText(49, row, "│"_cp437, 1, a);
    s.writeText(50, row, " ", 29, a);
    s.writeText(79, row, "│"_cp437, 1, a);
  }
  s.writeText(49, 22, "└"_cp437, 1, a);
  s.writeText(50, 22, "─"_cp437, 29, a);
  s.writeText(79, 22, "┘"_cp437, 1, a);
  // Written over the "Pre-Defined Action" of the frame line; both texts are 18 characters long, so
  // nothing of the old one remains.
  if (form == PanelForm::Option) s.writeText(56, 4, "Modify Mouse State", 1, a);
  for (const SlotLine& r : kSlotLines) {
    s.writeText(63, r.row, ":", 1, a);
    s.writeText(52, r.row, kSlotNames[r.slot], 1, a);
  }
  s.writeText(52, 20, "Sens. : X-        Y-", 1, a);
  drawActionValues(ed, form, state);
}

void drawActionValues(Editor& ed, PanelForm form, const MouseState& state) {
  Screen& s = ed.scr;
  // The pointer is hidden while the cells under it may change, and shown again after the last
  // value.
  s.hideMouse();
  const FieldKind kind = form == PanelForm::Option ? kFieldOption : kFieldGlobal;
  for (const SlotLine& r : kSlotLines)
    drawFieldValue(s, 67, r.row, state.targets[r.slot], 10, kind);
  drawSensitivity(s, 63, state.xSensitivity, form);
  drawSensitivity(s, 73, state.ySensitivity, form);
  s.showMouse();
}

void mouseActionPanel(Editor& ed, MouseState& state, PanelForm form) {
  Screen& s = ed.scr;
  const int col = s.mouseCol, row = s.mouseRow;
  bool changed = false;
  // The reset works on the document's global state, not on `state`, so in the global form `state`
  // must be that same one for the redraw below to show the result.
  if (onCaption(col, row, form)) {
    s.showHints(56, kCaptionRow, 18, "Reset as Initial Action", nullptr);
    if (s.leftClick == kClicked) changed = runResetBox(ed);
  } else if (const SlotLine* line = slotLineAt(col, row)) {
    changed = pollSlot(ed, state, form, *line);
  } else if (const SensitivityField* field = sensitivityAt(col, row)) {
    changed = pollSensitivity(ed, state, form, *field);
  } else {
    s.showHints(0, 0, 0, nullptr, nullptr);
  }
  // Hovering alone leaves `changed` false, so the values are not redrawn at every poll.
  if (changed) drawActionValues(ed, form, state);
}

}  // namespace mme
