#include "screen/list_panel.h"

#include "model/cp437.h"
#include "screen/screen.h"

namespace mme {

using namespace mme::literals;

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
