// The main screen: the title bar over the three panels and the status line.
#pragma once

namespace mme {

struct Editor;

void drawMainScreen(Editor& ed);
// The three panels drawn again for the document as it now stands (the status line with
// them, blank); the title bar stays.
void redrawPanels(Editor& ed);

}  // namespace mme
