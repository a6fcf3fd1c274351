// The choice box of one action: a menu or a macro from the list panels, none, or (in an
// option's own mouse state) no change.
#pragma once

#include <optional>

#include "macros/mouse_action.h"
#include "model/document.h"

namespace mme {

struct Editor;

// What the calling field is: a button slot may take a menu, a movement slot only a macro; an
// option's follow action takes a menu or a macro but never no change.
enum class SlotType { Button, Movement, FollowAction };

// Runs the box for the field whose value cell is at (col, row), when the current poll is a
// left click. The choice comes back (none for EMPTY, no change for NO CHANGE); `kind` gets
// the kind character of a chosen menu or macro. Nothing comes back without a left click, or
// when the user cancels.
std::optional<Target> chooseAction(Editor& ed, int col, int row, SlotType type, PanelForm form,
                                   char& kind);

}  // namespace mme
