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

}  // namespace mme
