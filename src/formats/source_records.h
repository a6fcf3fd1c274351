// What the statements of a menu source say, before their references are resolved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/source_tokenizer.h"
#include "model/document.h"

namespace mme::source {

// A reference as written, resolved once every record is known.
struct Reference {
  Position at;
  TargetKind kind = TargetKind::Menu;
  int64_t number = 0;  // 0: by title
  std::string written;  // the number as the source writes it
  std::string title;
};

struct SlotSetting {
  enum Kind { Unset, None, NoChange, Record } kind = Unset;
  Reference ref;
};

struct SourceOption {
  std::string title;
  std::vector<KeyCode> keys;
  SlotSetting follow;
  SlotSetting slots[kSlotCount];
  std::optional<std::pair<int16_t, int16_t>> sensitivity;
};

struct SourceMenu {
  std::string title;
  int16_t x = 30, y = 12, attribute = 7;
  std::vector<SourceOption> options;
};

struct SourceMacro {
  std::string title;
  std::vector<KeyCode> keys;
};

struct SourceDocument {
  SlotSetting slots[kSlotCount];
  std::optional<std::pair<int16_t, int16_t>> sensitivity;
  std::vector<SourceMacro> macros;
  std::vector<SourceMenu> menus;
};

}  // namespace mme::source
