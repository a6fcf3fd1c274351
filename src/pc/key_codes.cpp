/*
 * Turns keystrokes into single numbers, positive for a character and negative for an extended
 * key's scan code. Named keys are looked up in a table with one column per modifier, editing keys
 * in a switch, and characters with Alt or Ctrl mostly by arithmetic on their place in a keyboard
 * row or the alphabet. The functions share no state.
 */
#include "pc/key_codes.h"

#include <array>
#include <string_view>

namespace pc {

namespace {

struct ScanCodes {
  unsigned char plain, shift, ctrl, alt;
};

// Indexed by NamedKey's value, so the rows must keep the enum's order; a missing row would be
// filled with zeros without an error. Ctrl+F1 finds 0x5E and comes back as -94.
constexpr std::array<ScanCodes, kNamedKeyCount> kNamedKeyScans = {{
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F1-F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
}};

}  // namespace

// Needs n from 1 to 12 and F1-F12 consecutive in the enum: F1 is 10, so 12 gives 21, the table's
// last row.
NamedKey functionKey(int n) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

int namedKeyCode(NamedKey key, unsigned modifiers) {
  const ScanCodes& s = kNamedKeyScans[static_cast<size_t>(key)];
  if (modifiers & kAlt) return -s.alt;
  if (modifiers & kCtrl) return -s.ctrl;
  if (modifiers & kShift) return -s.shift;
  return -s.plain;
}

int editingKeyCode(EditingKey key, unsigned modifiers) {
  const bool ctrl = modifiers & kCtrl, shift = modifiers & kShift;
  switch (key) {
    case EditingKey::Esc:
      return 27;
    case EditingKey::Enter:
      return ctrl ? 10 : 13;
    case EditingKey::Tab:
      return shift ? -0x0F : 9;
    case EditingKey::Backspace:
      if (modifiers & kAlt) return kAltBackspace;
      return ctrl ? 127 : 8;
  }
  // Reached only by a value outside the enum; Keyboard::type takes 0 as no key.
  return 0;
}

// The letters by their rows on the keyboard; the top row's digits, - and = the codes
// 78h-83h.
std::optional<int> altKeyCode(char ch) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kRowScans[] = {0x10, 0x1E, 0x2C};
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    const size_t at = kRows[r].find(ch);
    // Scan codes run on along a row: 's' is at 1 in the second, so 0x1E + 1 gives -31.
    if (at != std::string_view::npos) return -(kRowScans[r] + static_cast<int>(at));
  }
  // '3' gives -(0x78 + 2), or -122; '0' comes after '9', as on the keyboard.
  if (ch >= '1' && ch <= '9') return -(0x78 + ch - '1');
  if (ch == '0') return -0x81;
  if (ch == '-') return -0x82;
  if (ch == '=') return -0x83;
  return std::nullopt;
}

std::optional<int> ctrlKeyCode(char ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
  switch (ch) {
    case '[':
      return 27;
    case '\\':
      return 28;
    case ']':
      return 29;
    case '6':
    case '^':
      return 30;
    case '-':
    case '_':
      return 31;
    case '2':
    case '@':
      return -3;  // the PC's Ctrl+2: NUL, given as extended code 3
    case ' ':
      return ' ';
    default:
      return std::nullopt;
  }
}

}  // namespace pc
