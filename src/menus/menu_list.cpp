#include "menus/menu_list.h"

#include "shell/editor.h"

namespace mme {

void pollMenuList(Editor& ed, bool) { ed.scr.showHints(0, 0, 0, nullptr, nullptr); }

}  // namespace mme
