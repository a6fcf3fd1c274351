#include "menus/menu_list.h"

#include "screen/widgets.h"
#include "shell/editor.h"
#include "shell/main_screen.h"

namespace mme {

void drawMenuList(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  PopupMenu* r = menuAt(ed.doc, ed.state.menuListFirst);
  for (int i = 0; i < 12; ++i) {
    const ListSlot slot = listSlot(i, 6);
    const bool real = r != nullptr && r->next != nullptr;
    drawFieldValue(s, slot.col, slot.row, real ? r->title : nullptr, 10, kFieldPlain);
    if (real) r = r->next;
  }
  s.showMouse();
}

void pollMenuList(Editor& ed, bool) {
  ed.scr.showHints(0, 0, 0, nullptr, nullptr);
}

}  // namespace mme
