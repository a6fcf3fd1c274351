// One framed line of a pop-up menu's box, as the compiled image stores it and the option
// list editor previews it.
#pragma once

namespace mme {

struct PopupMenu;

enum class BoxLineKind { Text, TopBorder, Separator, BottomBorder };

constexpr int kMaxBoxLine = 29;  // a width of 25 and the four frame cells

// The line buffer: popupWidth + 4 characters and a NUL.
struct BoxLine {
  char text[kMaxBoxLine + 1] = {};
  int length = 0;
};

// Fills `line` with one line of a pop-up whose popupWidth is `width`; `text` is used by the
// text kind only, centred in the width (an odd spare space goes to the right).
void buildBoxLine(BoxLine& line, int width, const char* text, BoxLineKind kind);
// The same for `menu`, whose popupWidth gives the width; returns the line's text.
const char* buildBoxLine(BoxLine& line, const PopupMenu& menu, const char* text, BoxLineKind kind);

}  // namespace mme
