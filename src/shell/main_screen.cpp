#include "shell/main_screen.h"

#include <cstdio>

#include "macros/macro_list.h"
#include "menus/menu_list.h"
#include "pc/cp437.h"
#include "screen/widgets.h"
#include "shell/editor.h"

namespace mme {

using namespace pc::literals;

namespace {

constexpr const char* kEditionName = "Olvanta";

// The rows of the panel that show each slot, in the order the labels stand.
struct SlotRow {
  Slot slot;
  int row;
  const char* label;
};
constexpr SlotRow kSlotRows[] = {
    {Lt_Btn, 6, "Lt_Btn"},        {Rt_Btn, 8, "Rt_Btn"},        {Mid_Btn, 10, "Mid_Btn"},
    {Up_Active, 12, "Up_Active"}, {Dn_Active, 14, "Dn_Active"}, {Lt_Active, 16, "Lt_Active"},
    {Rt_Active, 18, "Rt_Active"},
};

void drawListFrame(Screen& s, int top) {
  const int a = s.attrPanel;
  s.writeText(0, top, "┌─ ← ───────────▌ Menu   List ▐───────────   ─┐"_cp437, 1, a);
  for (int row = top + 1; row <= top + 7; ++row) {
    s.writeText(0, row, "│"_cp437, 1, a);
    s.writeText(1, row, " ", 45, a);
    s.writeText(46, row, "│"_cp437, 1, a);
  }
  s.writeText(0, top + 8, "└─────────────────────────────────────────────┘"_cp437, 1, a);
  s.writeText(43, top, "→"_cp437, 1, a);
}

void drawSensitivity(Screen& s, int col, int value, PanelForm form) {
  char text[8];
  if (value == 0 && form == PanelForm::Option)
    std::snprintf(text, sizeof text, " NULL");
  else
    std::snprintf(text, sizeof text, "%5d", value);
  drawFieldValue(s, col, 20, text, 5, form == PanelForm::Option ? kFieldOption : kFieldGlobal);
}

}  // namespace

void drawMainScreen(Editor& ed) {
  Screen& s = ed.scr;
  char row1[96];
  std::snprintf(row1, sizeof row1,
                "│%12s  Mouse  Menu  Editor  Version  1.30      ║ File ║                │"_cp437,
                kEditionName);
  s.writeText(
      0, 0,
      "┌──────────────────────────────────────────────────────╥──────╥────────────────┐"_cp437, 1,
      s.attrTitle);
  s.writeText(0, 1, row1, 1, s.attrTitle);
  s.writeText(
      0, 2,
      "└──────────────────────────────────────────────────────╨──────╨────────────────┘"_cp437, 1,
      s.attrTitle);
  drawMenuListPanel(ed);
  drawMacroListPanel(ed);
  drawMouseStatePanel(ed, ed.doc.globalMouseState, PanelForm::Global);
}

void drawMenuListPanel(Editor& ed) {
  drawListFrame(ed.scr, 4);
  drawMenuList(ed);
}

void drawMacroListPanel(Editor& ed) {
  Screen& s = ed.scr;
  drawListFrame(s, 14);
  s.writeText(18, 14, "Macro  List", 1, s.attrPanel);
  s.writeText(0, 24, "Status :", 1, s.attrStatus);
  s.writeText(8, 24, " ", 72, s.attrStatus);
  drawMacroList(ed);
}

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
  if (form == PanelForm::Option) s.writeText(56, 4, "Modify Mouse State", 1, a);
  for (const SlotRow& r : kSlotRows) {
    s.writeText(63, r.row, ":", 1, a);
    s.writeText(52, r.row, r.label, 1, a);
  }
  s.writeText(52, 20, "Sens. : X-        Y-", 1, a);
  drawActionValues(ed, form, state);
}

void drawActionValues(Editor& ed, PanelForm form, const MouseState& state) {
  Screen& s = ed.scr;
  s.hideMouse();
  const FieldKind kind = form == PanelForm::Option ? kFieldOption : kFieldGlobal;
  for (const SlotRow& r : kSlotRows) drawFieldValue(s, 67, r.row, state.targets[r.slot], 10, kind);
  drawSensitivity(s, 63, state.xSensitivity, form);
  drawSensitivity(s, 73, state.ySensitivity, form);
  s.showMouse();
}

ListSlot listSlot(int index, int firstRow) {
  return {2 + 11 * (index / 3), firstRow + 2 * (index % 3)};
}

int listSlotAt(int col, int row, int firstRow) {
  if (row != firstRow && row != firstRow + 2 && row != firstRow + 4) return -1;
  int group = 0;
  while (11 * (group + 1) < col) ++group;
  if (col == 11 * group + 1 || group > 3) return -1;
  return 3 * group + (row - firstRow) / 2;
}

}  // namespace mme
