// The record of unsaved work that the editor hands to the host's journal: the document's text
// form, the file name and drive it goes with, and the text last loaded or saved, against
// which it counts as unsaved. Plain bytes, read back strictly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mme {

struct KeptWork {
  uint8_t drive = 2;      // 0 = A:
  std::string fileName;   // as the title bar shows it ("C:MENU.TMT"), or empty
  std::string savedText;  // the menu text last loaded or saved (or that of a fresh start)
  std::string text;       // the menu text of the document as it stands
  bool operator==(const KeptWork&) const = default;
};

// At most this long, each of the record's texts; a file name at most kMaxKeptFileName.
constexpr size_t kMaxKeptText = size_t{1} << 20;
constexpr size_t kMaxKeptFileName = 14;

std::string keptWorkBytes(const KeptWork& work);
// False for anything keptWorkBytes did not write: another version, a cut or a bad field.
bool readKeptWork(std::string_view bytes, KeptWork& work);

}  // namespace mme
