// What the file formats say of a mouse state's slot and of a target: shared by the readers
// and writers of the text file, the source and the decompiler.
#pragma once

#include "model/document.h"

namespace mme {

// The slots of the four directions, after the three buttons.
inline bool isMovementSlot(int slot) {
  return slot >= Up_Active;
}

// A target's kind character, '0' for none.
inline char kindOf(const Target& t) {
  if (t.menu() != nullptr) return kKindMenu;
  if (t.macro() != nullptr) return kKindMacro;
  return '0';
}

}  // namespace mme
