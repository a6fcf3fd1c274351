// What the statements of a menu source say, before their references are resolved. Bare
// numbers are views into the source, which outlives the records.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/source_tokenizer.h"
#include "model/document.h"

namespace mme::source {

// A title in code page 437, NUL-terminated.
struct Title {
  char text[kTitleSize] = {};
  std::string_view view() const { return {text, std::char_traits<char>::length(text)}; }
};

// A reference as written, resolved once every record is known.
struct Reference {
  Position at;
  TargetKind kind = TargetKind::Menu;
  int64_t number = 0;        // 0: by title
  std::string_view written;  // the number as the source writes it
  Title title;
};

struct SlotSetting {
  enum Kind : uint8_t { Unset, None, NoChange, Record } kind = Unset;
  uint32_t reference = 0;  // of a Record: its index in SourceDocument::references
};

// A record's keys: a run of SourceDocument::keys.
struct KeyRun {
  uint32_t first = 0;
  uint32_t count = 0;
};

struct SourceOption {
  Title title;
  KeyRun keys;
  SlotSetting follow;
  SlotSetting slots[kSlotCount];
  std::optional<std::pair<int16_t, int16_t>> sensitivity;
};

struct SourceMenu {
  Title title;
  int16_t x = 30, y = 12, attribute = 7;
  uint32_t firstOption = 0;  // its options: a run of SourceDocument::options
  uint32_t optionCount = 0;
};

struct SourceMacro {
  Title title;
  KeyRun keys;
};

struct SourceDocument {
  SlotSetting slots[kSlotCount];
  std::optional<std::pair<int16_t, int16_t>> sensitivity;
  std::vector<SourceMacro> macros;
  std::vector<SourceMenu> menus;
  std::vector<SourceOption> options;
  std::vector<KeyCode> keys;
  std::vector<Reference> references;
};

}  // namespace mme::source
