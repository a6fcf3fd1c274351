// The Macro List panel: the named key macros, scrolled three at a time.
#pragma once

namespace mme {

struct Editor;

// The panel's frame, its slots and the status line under it.
void drawMacroListPanel(Editor& ed);
// Redraws the twelve slots from the first one shown.
void drawMacroList(Editor& ed);

// One poll of the panel; in select mode it picks a macro instead of opening it.
void macroListPanel(Editor& ed, bool selectMode);

}  // namespace mme
