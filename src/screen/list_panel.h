// What the Menu List and Macro List panels share: their frame and the grid of twelve slots.
#pragma once

namespace mme {

class Screen;

// The frame of a list panel whose top row is `top`, captioned "Menu   List".
void drawListFrame(Screen& s, int top);

// The twelve slots of a list panel fill column by column, three to a column: slot i at
// column 2 + 11 * (i / 3), row firstRow + 2 * (i % 3), ten cells each.
struct ListSlot {
  int col, row;
};
ListSlot listSlot(int index, int firstRow);
// The slot under a cell, or -1 for a gap, a row between slot rows or a cell off the grid.
int listSlotAt(int col, int row, int firstRow);

}  // namespace mme
