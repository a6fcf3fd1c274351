/*
 * Builds a pop-up line in a fixed buffer: frameOf picks the edge and fill characters, and
 * buildBoxLine lays them out and copies any text over the fill.
 */
#include "model/box_line.h"

#include <algorithm>
#include <cstring>

#include "model/document.h"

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

void buildBoxLine(BoxLine& line, int width, const char* text, BoxLineKind kind) {
  // At the limit of 25 the line takes 29 characters and the NUL, exactly filling the buffer.
  width = std::clamp(width, 0, kMaxTitle);
  const Frame frame = frameOf(kind);
  line.length = width + 4;
  line.text[0] = frame.left;
  std::memset(line.text + 1, frame.fill, static_cast<size_t>(width) + 2);
  line.text[width + 3] = frame.right;
  line.text[width + 4] = '\0';
  if (kind != BoxLineKind::Text || text == nullptr) return;
  // A text wider than the box would break its frame; the width covers every title.
  const int length = std::min(static_cast<int>(std::strlen(text)), width);
  // Index 0 is the frame and 1 a space. Width 10 with a 4-letter text gives 2 + 3, so it fills
  // indexes 5 to 8.
  std::memcpy(line.text + 2 + (width - length) / 2, text, static_cast<size_t>(length));
}

const char* buildBoxLine(BoxLine& line, const PopupMenu& menu, const char* text, BoxLineKind kind) {
  buildBoxLine(line, menu.popupWidth, text, kind);
  return line.text;
}

}  // namespace mme
