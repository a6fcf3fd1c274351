// The option detail editor: the key macro, the follow action and the own mouse state of
// the current option.
#pragma once

namespace mme {

struct Editor;

// Opens the detail box of the current option with its corner at (col, row).
void editOptionDetails(Editor& ed, int col, int row);

}  // namespace mme
