// The main screen: the title bar over the three panels and the status line.
#pragma once

namespace mme {

struct Editor;

void drawMainScreen(Editor& ed);

}  // namespace mme
