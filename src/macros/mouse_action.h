// The Pre-Defined Action panel as an editor of a mouse state.
#pragma once

#include "shell/document.h"
#include "shell/main_screen.h"

namespace mme {

struct Editor;

// One poll of the panel for `state`, in the global form or the form of an option: the hint
// of the field under the pointer, and on a left click its editor. The values are redrawn
// after a change.
void mouseActionPanel(Editor& ed, MouseState& state, PanelForm form);

}  // namespace mme
