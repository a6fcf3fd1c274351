/*
 * Words the message for a command that was given the wrong kind of menu file. The bytes are tested
 * for the kinds the command does not want, and the first match is named beside what the command
 * reads.
 */
#include "tools/file_kinds.h"

#include "formats/file_kinds.h"

namespace mmetool {

namespace {

const char* kindName(MenuFileKind kind) {
  switch (kind) {
    case MenuFileKind::MenuText:
      return "a menu text file";
    case MenuFileKind::MenuImage:
      return "a compiled menu image";
    case MenuFileKind::MenuSource:
      // Leaves the switch for the return below, which thus also covers a value outside the enum.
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

}  // namespace

std::optional<std::string> wrongKindMessage(const std::string& path, std::span<const uint8_t> bytes,
                                            MenuFileKind wants) {
  // Stays empty when neither test matches, and then there is no message. Menu source is never
  // named as the kind found, as no test looks for it.
  std::optional<MenuFileKind> is;
  if (wants != MenuFileKind::MenuImage && mme::looksLikeImage(bytes))
    is = MenuFileKind::MenuImage;
  else if (wants != MenuFileKind::MenuText && mme::looksLikeMenuText(bytes))
    is = MenuFileKind::MenuText;
  if (!is) return std::nullopt;
  return path + " looks like " + kindName(*is) + "; this command reads " + readsWhat(wants);
}

}  // namespace mmetool
