#include "web/key_map.h"

#include <array>

#include "model/cp437.h"

namespace web {

namespace {

// The scan codes of the keys the PC names, plain and with Shift, Ctrl and Alt; the BIOS
// looks at Alt first, then Ctrl, then Shift.
struct NamedKey {
  std::string_view name;  // KeyboardEvent.key, which is also its code for these keys
  unsigned char plain, shift, ctrl, alt;
};

constexpr std::array<NamedKey, 22> kNamedKeys = {{
    {"Home", 0x47, 0x47, 0x77, 0x97},     {"ArrowUp", 0x48, 0x48, 0x8D, 0x98},
    {"PageUp", 0x49, 0x49, 0x84, 0x99},   {"ArrowLeft", 0x4B, 0x4B, 0x73, 0x9B},
    {"ArrowRight", 0x4D, 0x4D, 0x74, 0x9D}, {"End", 0x4F, 0x4F, 0x75, 0x9F},
    {"ArrowDown", 0x50, 0x50, 0x91, 0xA0}, {"PageDown", 0x51, 0x51, 0x76, 0xA1},
    {"Insert", 0x52, 0x52, 0x92, 0xA2},   {"Delete", 0x53, 0x53, 0x93, 0xA3},
    {"F1", 0x3B, 0x54, 0x5E, 0x68},       {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},       {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},       {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},       {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},       {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"F11", 0x85, 0x87, 0x89, 0x8B},      {"F12", 0x86, 0x88, 0x8A, 0x8C},
}};

std::optional<int> namedKeyCode(std::string_view name, unsigned modifiers) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != name) continue;
    if (modifiers & kAlt) return -k.alt;
    if (modifiers & kCtrl) return -k.ctrl;
    if (modifiers & kShift) return -k.shift;
    return -k.plain;
  }
  return std::nullopt;
}

// Alt with a key gives its scan code: the letters by their place on the keyboard, the top
// row's digits, - and = the codes 78h-83h.
std::optional<int> altKeyCode(std::string_view code) {
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kRowScans[] = {0x10, 0x1E, 0x2C};
  if (code.size() == 4 && code.starts_with("Key")) {
    for (int r = 0; r < 3; ++r) {
      const size_t at = kRows[r].find(code[3]);
      if (at != std::string_view::npos) return -(kRowScans[r] + static_cast<int>(at));
    }
  }
  if (code.size() == 6 && code.starts_with("Digit")) {
    const char d = code[5];
    if (d >= '1' && d <= '9') return -(0x78 + d - '1');
    if (d == '0') return -0x81;
  }
  if (code == "Minus") return -0x82;
  if (code == "Equal") return -0x83;
  return std::nullopt;
}

// Ctrl with the character a key types in the user's layout.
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

// The one character `key` holds (UTF-8), or nothing when it is a key name such as "Shift".
std::optional<char32_t> singleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(key[0]);
  size_t length = 1;
  char32_t ch = lead;
  if (lead >= 0xF0) {
    length = 4;
    ch = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    ch = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    ch = lead & 0x1F;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  if (key.size() != length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    ch = ch << 6 | (b & 0x3F);
  }
  return ch;
}

// A typed character: printable ASCII as itself, others by their code page 437 code. The
// pictures code page 437 shows for control codes are no keys.
std::optional<int> characterKey(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  const int code = mme::unicodeToCp437(ch);
  if (code < 0x80) return std::nullopt;
  return code;
}

// The keys that are the same whatever the modifiers but Ctrl or Shift.
std::optional<int> editingKey(std::string_view code, unsigned modifiers) {
  const bool ctrl = modifiers & kCtrl, shift = modifiers & kShift;
  if (code == "Escape") return 27;
  if (code == "Enter" || code == "NumpadEnter") return ctrl ? 10 : 13;
  if (code == "Tab") return shift ? -0x0F : 9;
  if (code == "Backspace") return ctrl ? 127 : 8;
  return std::nullopt;
}

}  // namespace

std::optional<int> pcKeyCode(std::string_view code, std::string_view key, unsigned modifiers) {
  if (const auto k = editingKey(code, modifiers)) return k;
  // The keypad's keys say what they are in `key`: a digit with Num Lock, a named key without.
  if (const auto k = namedKeyCode(key, modifiers)) return k;
  if (const auto k = namedKeyCode(code, modifiers)) return k;
  if (modifiers & kAlt) return altKeyCode(code);
  const auto ch = singleCharacter(key);
  if (!ch) return std::nullopt;
  if (modifiers & kCtrl) {
    if (*ch < 0x80) return ctrlKeyCode(static_cast<char>(*ch));
    // A layout without Latin letters: the letter of the key's place.
    if (code.size() == 4 && code.starts_with("Key")) return code[3] - 'A' + 1;
    return std::nullopt;
  }
  return characterKey(*ch);
}

std::optional<int> pastedCharacterKey(char32_t ch) {
  if (ch == '\n' || ch == '\r') return 13;
  if (ch == '\t') return 9;
  return characterKey(ch);
}

}  // namespace web
