// The Pre-Defined Action panel as an editor of a mouse state.
#pragma once

#include "model/document.h"

namespace mme {

struct Editor;

// The Pre-Defined Action panel shows the global mouse state or the mouse state of an option.
enum class PanelForm { Global, Option };

// The panel's frame, labels and values.
void drawMouseStatePanel(Editor& ed, const MouseState& state, PanelForm form);
// Only the values: the seven slots and the two sensitivities.
void drawActionValues(Editor& ed, PanelForm form, const MouseState& state);

// One poll of the panel for `state`, in the global form or the form of an option: the hint
// of the field under the pointer, and on a left click its editor. The values are redrawn
// after a change.
void mouseActionPanel(Editor& ed, MouseState& state, PanelForm form);

}  // namespace mme
