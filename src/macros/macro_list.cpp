#include "macros/macro_list.h"

#include "shell/editor.h"

namespace mme {

void macroListPanel(Editor& ed, bool) { ed.scr.showHints(0, 0, 0, nullptr, nullptr); }

}  // namespace mme
