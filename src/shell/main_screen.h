// The main screen: title bar, the three panels and the status line.
#pragma once

#include "shell/document.h"

namespace mme {

struct Editor;

// The Pre-Defined Action panel shows the global mouse state or the mouse state of an option.
enum class PanelForm { Global, Option };

void drawMainScreen(Editor& ed);
void drawMenuListPanel(Editor& ed);
void drawMacroListPanel(Editor& ed);
void drawMouseStatePanel(Editor& ed, const MouseState& state, PanelForm form);
void drawActionValues(Editor& ed, PanelForm form, const MouseState& state);

// The twelve slots of a list panel fill column by column, three to a column: slot i at
// column 2 + 11 * (i / 3), row firstRow + 2 * (i % 3), ten cells each.
struct ListSlot {
  int col, row;
};
ListSlot listSlot(int index, int firstRow);
// The slot under a cell, or -1 for a gap, a row between slot rows or a cell off the grid.
int listSlotAt(int col, int row, int firstRow);

}  // namespace mme
