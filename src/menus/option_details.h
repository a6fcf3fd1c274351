// The option detail editor: the key macro, the follow action and the own mouse state of
// the current option.
#pragma once

namespace mme {

struct Editor;

// Opens the detail box of the current option with its corner at (col, row), moved left and
// up as far as the box needs to stay on the screen. Closes on a right click.
void editOptionDetails(Editor& ed, int col, int row);

// The two fields of the box whose corner is (col, row): the title of the follow target
// (or "NO-DEFINED") and the number of keys (or "NUL").
void drawFollowAction(Editor& ed, int col, int row);
void drawMacroKeyCount(Editor& ed, int col, int row);

}  // namespace mme
