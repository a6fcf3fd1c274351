// A key the browser reports (KeyboardEvent.code, .key and the modifiers) as the PC's key
// code: the same set the terminal's keys give.
#pragma once

#include <optional>
#include <string_view>

#include "pc/key_codes.h"

namespace web {

// The modifier bits the page sends with a key: the PC's own numbering.
using pc::kAlt;
using pc::kCtrl;
using pc::kShift;

// A DOS key code (extended keys negated: -72 Up), or nothing for a key the PC has not or a
// character outside code page 437. `code` names the key's place on the keyboard, `key` what
// it types in the user's layout.
std::optional<int> pcKeyCode(std::string_view code, std::string_view key, unsigned modifiers);

// One character of pasted text as the key that types it, or nothing.
std::optional<int> pastedCharacterKey(char32_t ch);

}  // namespace web
