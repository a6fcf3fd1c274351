#include "tools/file_kinds.h"

#include "formats/image_reader.h"

namespace mmetool {

namespace {

const char* kindName(MenuFileKind kind) {
  switch (kind) {
    case MenuFileKind::MenuText:
      return "a menu text file";
    case MenuFileKind::MenuImage:
      return "a compiled menu image";
    case MenuFileKind::MenuSource:
      break;
  }
  return "menu source";
}

const char* readsWhat(MenuFileKind kind) {
  switch (kind) {
    case MenuFileKind::MenuText:
      return "menu text files (.TMT)";
    case MenuFileKind::MenuImage:
      return "compiled menu images (.TMU)";
    case MenuFileKind::MenuSource:
      break;
  }
  return "menu source (as mmetool export writes it)";
}

bool isSpace(uint8_t b) {
  return b == ' ' || (b >= '\t' && b <= '\r');
}

}  // namespace

bool looksLikeImage(std::span<const uint8_t> bytes) {
  mme::ImageContents image;
  return !mme::readImage(bytes, image).has_value();
}

bool looksLikeMenuText(std::span<const uint8_t> bytes) {
  size_t i = 0;
  for (int number = 0; number < 4; ++number) {
    while (i < bytes.size() && isSpace(bytes[i])) ++i;
    if (i < bytes.size() && bytes[i] == '-') ++i;
    const size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i == digits || i >= bytes.size() || !isSpace(bytes[i])) return false;
  }
  while (i < bytes.size() && isSpace(bytes[i])) ++i;
  return i < bytes.size() && bytes[i] == 'X';
}

std::optional<std::string> wrongKindMessage(const std::string& path,
                                            std::span<const uint8_t> bytes, MenuFileKind wants) {
  std::optional<MenuFileKind> is;
  if (wants != MenuFileKind::MenuImage && looksLikeImage(bytes))
    is = MenuFileKind::MenuImage;
  else if (wants != MenuFileKind::MenuText && looksLikeMenuText(bytes))
    is = MenuFileKind::MenuText;
  if (!is) return std::nullopt;
  return path + " looks like " + kindName(*is) + "; this command reads " + readsWhat(wants);
}

}  // namespace mmetool
