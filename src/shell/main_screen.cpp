#include "shell/main_screen.h"

#include "shell/editor.h"

namespace mme {

// The panels are drawn as their parts come in; until then the screen stays blank.
void drawMainScreen(Editor&) {}
void drawMenuListPanel(Editor&) {}
void drawMacroListPanel(Editor&) {}
void drawMouseStatePanel(Editor&, const MouseState&, PanelForm) {}
void drawActionValues(Editor&, PanelForm, const MouseState&) {}

}  // namespace mme
