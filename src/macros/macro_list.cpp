#include "macros/macro_list.h"

#include "screen/widgets.h"
#include "shell/editor.h"
#include "shell/main_screen.h"

namespace mme {

void drawMacroList(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  Macro* r = macroAt(ed.doc, ed.state.macroListFirst);
  for (int i = 0; i < 12; ++i) {
    const ListSlot slot = listSlot(i, 16);
    const bool real = r != nullptr && r->next != nullptr;
    drawFieldValue(s, slot.col, slot.row, real ? r->title : nullptr, 10, kFieldPlain);
    if (real) r = r->next;
  }
  s.showMouse();
}

void macroListPanel(Editor& ed, bool) {
  ed.scr.showHints(0, 0, 0, nullptr, nullptr);
}

}  // namespace mme
