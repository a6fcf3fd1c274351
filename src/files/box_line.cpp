/*
 * Builds one framed row of a pop-up box in code page 437: frameOf picks the edge and fill
 * characters, and buildBoxLine lays them out and sets the text in the middle.
 */
#include "files/box_line.h"

#include <algorithm>
#include <cstring>

namespace mme {

namespace {

struct Frame {
  char left, fill, right;
};

Frame frameOf(BoxLineKind kind) {
  switch (kind) {
    case BoxLineKind::TopBorder:
      return {'\xC9', '\xCD', '\xBB'};
    case BoxLineKind::Separator:
      return {'\xC7', '\xC4', '\xB6'};
    case BoxLineKind::BottomBorder:
      return {'\xC8', '\xCD', '\xBC'};
    case BoxLineKind::Text:
      break;
  }
  return {'\xBA', ' ', '\xBA'};
}

}  // namespace

const char* buildBoxLine(BoxLine& line, const PopupMenu& menu, const char* text,
                         BoxLineKind kind) {
  const int w = std::clamp<int>(menu.popupWidth, 0, kMaxTitle);
  const Frame f = frameOf(kind);
  line.text[0] = f.left;
  // The fill covers the content and one margin cell on each side: w = 10 fills cells 1 to 12, with
  // the right edge in 13 and the NUL in 14.
  std::memset(line.text + 1, f.fill, w + 2);
  line.text[w + 3] = f.right;
  line.text[w + 4] = '\0';
  if (kind == BoxLineKind::Text && text != nullptr) {
    // Centred in the w content cells; an odd spare space goes to the right.
    const int length = static_cast<int>(strnlen(text, w));
    std::memcpy(line.text + 2 + (w - length) / 2, text, length);
  }
  return line.text;
}

}  // namespace mme
