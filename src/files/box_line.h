// One framed line of a pop-up menu: shared by the compiled image and the editor's preview,
// so that the preview shows exactly the lines the image stores.
#pragma once

#include "shell/document.h"

namespace mme {

enum class BoxLineKind { Text, TopBorder, Separator, BottomBorder };

// popupWidth + 4 code page 437 characters and a NUL; popupWidth is at most 25.
struct BoxLine {
  char text[kMaxTitle + 5] = {};
};

// Builds the line of `kind` for `menu` (its popupWidth); `text` is used by the text line only.
const char* buildBoxLine(BoxLine& line, const PopupMenu& menu, const char* text, BoxLineKind kind);

}  // namespace mme
