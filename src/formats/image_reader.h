// A compiled menu image read back into its blocks, every offset checked before it is
// followed: the reader behind the listing, decompiling and trying an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/document.h"

namespace mme {

struct ImageKeyBlock {
  size_t offset = 0;
  std::vector<int16_t> keys;
};

struct ImageMouseState {
  size_t offset = 0;
  uint16_t targets[kSlotCount] = {};
  uint16_t xSensitivity = 0;
  uint16_t ySensitivity = 0;
};

struct ImageOption {
  size_t offset = 0;
  std::string title;  // code page 437, the blanks around it trimmed
  std::optional<uint16_t> follow;
  size_t followAt = 0;
  std::optional<ImageMouseState> mouseState;
  ImageKeyBlock keys;
};

struct ImageMenu {
  size_t offset = 0;
  int x = 0, y = 0, boxWidth = 0, boxHeight = 0, attribute = 0;
  std::vector<std::string> lines;  // the pre-drawn box, as code page 437 bytes
  std::string title;
  std::vector<ImageOption> options;
};

// What an offset in a slot or a follow action stands for.
struct ImageTarget {
  enum Kind { None, NoChange, Menu, Macro, Nothing } kind = None;
  size_t index = 0;  // into menus or macros
};

struct ImageContents {
  // The global mouse state: the seven slots, then the X and Y sensitivity.
  uint16_t header[9] = {};
  std::vector<ImageMenu> menus;
  std::vector<ImageKeyBlock> macros;

  // What `offset` names: none (0), no change (FFFF, where `noChange` allows it), a menu or
  // macro that starts there, or Nothing when no block starts there.
  ImageTarget target(uint16_t offset, bool noChange) const;
};

// Where an image goes wrong, and why.
struct ImageFault {
  size_t offset = 0;
  std::string what;
  std::string text() const { return "offset " + std::to_string(offset) + ": " + what; }
};

// Reads a whole image. A fault for a block that does not parse or a reference that names
// no block of its kind (movement slots name macros only).
std::optional<ImageFault> readImage(std::span<const uint8_t> bytes, ImageContents& image);

}  // namespace mme
