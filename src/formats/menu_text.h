// The menu text file (*.TMT): the editable byte stream of the whole document, written by
// Save and read by Load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/format_report.h"
#include "model/document.h"

namespace mme {

constexpr int kMaxFileKeyCount = 32759;  // its capacity, a multiple of 24 above it, fits 16 bits

// No text file is read that is larger than this. The text of a document whose image can be
// saved (64K at most) stays well below: a few hundred kilobytes at the very most.
constexpr size_t kMaxTextFileSize = 1 << 20;

// The two text-file encodings of one key code, written in order.
void encodeTextKey(KeyCode code, std::string& out);

// The text file of a laid-out document (the numbers come from layoutImage).
std::string menuTextBytes(const MenuData& doc);
// Writes that text through `sink` and closes it: 0, or -1 when a write or the close failed.
int writeMenuText(const MenuData& doc, ByteSink& sink);

// The file a name stands for: the part before its first '.', then ".TMT".
std::string menuTextName(const char* name);

// The records a number in the file can name, by position.
struct TargetIndex {
  std::vector<PopupMenu*> menus;
  std::vector<Macro*> macros;
};

// A kind character and a number as the file gives them: a menu, a macro, none or no change.
Target resolveTarget(const TargetIndex& index, int kind, int64_t number);

// Something the reader corrected or guessed instead of reading it as written, or why it
// refused the file, at a byte offset of the file.
struct TextNotice {
  size_t offset = 0;
  std::string what;
};

// Told of every notice of one read; what the read gives does not depend on it.
class TextReadObserver {
 public:
  virtual void notice(const TextNotice& notice) = 0;

 protected:
  ~TextReadObserver() = default;
};

// Rebuilds `doc`, the initial document, from the bytes of a text file. 0 on success; -1
// after the reporter was told why (the document is then partly replaced).
int readMenuText(MenuData& doc, std::span<const uint8_t> bytes, FormatReporter& reporter,
                 TextReadObserver* observer = nullptr);

}  // namespace mme
