// The key-name table: the display text of every key code that has a name.
#pragma once

#include <array>

#include "model/document.h"

namespace mme {

constexpr int kKeyNameCount = 151;

// Index 0 and the codes without a name hold null. The byte 0x18 in a name stands for Shift.
extern const std::array<const char*, kKeyNameCount> keyNameTable;

// The table index of a key code; 0 for every code that has no entry.
int keyNameIndex(KeyCode code);
// The name of a key code, or null when it has none.
const char* keyName(KeyCode code);
// A key 0x20-0x7E shows as itself rather than by a name.
inline bool isOneCharacterKey(KeyCode code) {
  return code >= 0x20 && code <= 0x7E;
}

}  // namespace mme
