// The PC's key codes for the keystrokes both hosts read: the named keys with Shift, Ctrl and
// Alt, and Ctrl or Alt with a character, as the BIOS gives them (extended keys negated:
// -72 Up).
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// The modifier bits, numbered as xterm numbers them (one less than its parameter), which is
// also how the page sends them.
enum KeyModifier : int { kShift = 1, kAlt = 2, kCtrl = 4 };

enum class NamedKey : uint8_t {
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12
};
constexpr int kNamedKeyCount = static_cast<int>(NamedKey::F12) + 1;

// F1-F12 by number (1-12).
NamedKey functionKey(int n);
// The BIOS looks at Alt first, then Ctrl, then Shift.
int namedKeyCode(NamedKey key, unsigned modifiers);

// Ctrl+PrtSc: the BIOS gives 0 and 72h (PrtSc without Ctrl prints the screen, no key).
constexpr int kCtrlPrintScreen = -0x72;

// The keys that stay themselves whatever the modifier but Ctrl or Shift.
enum class EditingKey : uint8_t { Esc, Enter, Tab, Backspace };
int editingKeyCode(EditingKey key, unsigned modifiers);

// Alt with a letter (either case), a digit of the top row, - or =; nothing for another.
std::optional<int> altKeyCode(char ch);
// Ctrl with the character a key types; nothing for a character Ctrl leaves without a code.
std::optional<int> ctrlKeyCode(char ch);

}  // namespace pc
