#include "macros/mouse_action.h"

#include "shell/editor.h"

namespace mme {

void mouseActionPanel(Editor& ed, MouseState&, PanelForm) {
  ed.scr.showHints(0, 0, 0, nullptr, nullptr);
}

}  // namespace mme
