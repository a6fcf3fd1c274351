#include "web/key_map.h"

#include <array>

#include "model/cp437.h"

namespace web {

namespace {

// The keys the PC names, by KeyboardEvent.key (which is also their code), in the order of
// pc::NamedKey.
constexpr std::array<std::string_view, pc::kNamedKeyCount> kNamedKeys = {
    "Home",   "ArrowUp", "PageUp", "ArrowLeft", "ArrowRight", "End", "ArrowDown", "PageDown",
    "Insert", "Delete",  "F1",     "F2",        "F3",         "F4",  "F5",        "F6",
    "F7",     "F8",      "F9",     "F10",       "F11",        "F12"};

std::optional<int> namedKeyCode(std::string_view name, unsigned modifiers) {
  for (size_t i = 0; i < kNamedKeys.size(); ++i)
    if (kNamedKeys[i] == name) return pc::namedKeyCode(static_cast<pc::NamedKey>(i), modifiers);
  return std::nullopt;
}

// Alt with a key gives its scan code, by the key's place on the keyboard: its letter, or the
// top row's digit, - or =.
std::optional<int> altKeyCode(std::string_view code) {
  const bool letter =
      code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z';
  if (letter) return pc::altKeyCode(code[3]);
  const bool digit =
      code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9';
  if (digit) return pc::altKeyCode(code[5]);
  if (code == "Minus") return pc::altKeyCode('-');
  if (code == "Equal") return pc::altKeyCode('=');
  return std::nullopt;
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

// Esc, Enter, Tab and Backspace, whose codes Alt leaves as they are.
std::optional<pc::EditingKey> editingKey(std::string_view code) {
  if (code == "Escape") return pc::EditingKey::Esc;
  if (code == "Enter" || code == "NumpadEnter") return pc::EditingKey::Enter;
  if (code == "Tab") return pc::EditingKey::Tab;
  if (code == "Backspace") return pc::EditingKey::Backspace;
  return std::nullopt;
}

}  // namespace

std::optional<int> pcKeyCode(std::string_view code, std::string_view key, unsigned modifiers) {
  if (const auto k = editingKey(code)) return pc::editingKeyCode(*k, modifiers);
  if (code == "PrintScreen") {
    if ((modifiers & (kCtrl | kAlt)) == kCtrl) return pc::kCtrlPrintScreen;
    return std::nullopt;
  }
  // The keypad's keys say what they are in `key`: a digit with Num Lock, a named key without.
  if (const auto k = namedKeyCode(key, modifiers)) return k;
  if (const auto k = namedKeyCode(code, modifiers)) return k;
  if (modifiers & kAlt) return altKeyCode(code);
  const auto ch = singleCharacter(key);
  if (!ch) return std::nullopt;
  if (modifiers & kCtrl) {
    if (*ch < 0x80) return pc::ctrlKeyCode(static_cast<char>(*ch));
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
