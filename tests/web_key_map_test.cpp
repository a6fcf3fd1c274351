// The browser's keys as the PC's key codes: the same codes the terminal's keys give.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "web/key_map.h"

namespace {

using web::kAlt;
using web::kCtrl;
using web::kShift;

// One key press as the browser reports it and the code the PC should get. `code` names the key by
// its place on the keyboard, `key` is what the user's layout makes of it, and `modifiers` combines
// the k flags with |.
struct KeyCase {
  const char* name;
  const char* code;
  const char* key;
  unsigned modifiers;
  // A positive value is a character's byte in code page 437 or a control code; a negative one is
  // minus the scan code of a key that has no character, so F1 is -0x3B. Empty means the press is
  // no input at all.
  std::optional<int> pc;
};

// GoogleTest calls this to print a parameter; the name says more in a failure than the bytes of
// the struct would.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr std::optional<int> kNone = std::nullopt;

// Which field decides depends on the modifiers. With Alt or Ctrl a letter goes by its place: KeyQ
// that types "a" is still Alt+Q, -0x10, and KeyC on a Cyrillic layout is still Ctrl+C, 3. Without
// them the typed character counts, so Numpad8 is '8' or the up arrow, depending on `key`. Alt wins
// over Shift on F12, and Shift changes nothing on the up arrow.
const KeyCase kKeys[] = {
    {"F1", "F1", "F1", 0, -0x3B},
    {"ShiftF1", "F1", "F1", kShift, -0x54},
    {"CtrlF10", "F10", "F10", kCtrl, -0x67},
    {"AltF4", "F4", "F4", kAlt, -0x6B},
    {"F11", "F11", "F11", 0, -0x85},
    {"CtrlF12", "F12", "F12", kCtrl, -0x8A},
    {"AltShiftF12TakesAlt", "F12", "F12", kAlt | kShift, -0x8C},
    {"Up", "ArrowUp", "ArrowUp", 0, -0x48},
    {"CtrlLeft", "ArrowLeft", "ArrowLeft", kCtrl, -0x73},
    {"CtrlRight", "ArrowRight", "ArrowRight", kCtrl, -0x74},
    {"AltDown", "ArrowDown", "ArrowDown", kAlt, -0xA0},
    {"ShiftUpIsUp", "ArrowUp", "ArrowUp", kShift, -0x48},
    {"Home", "Home", "Home", 0, -0x47},
    {"CtrlHome", "Home", "Home", kCtrl, -0x77},
    {"CtrlEnd", "End", "End", kCtrl, -0x75},
    {"CtrlPageUp", "PageUp", "PageUp", kCtrl, -0x84},
    {"CtrlPageDown", "PageDown", "PageDown", kCtrl, -0x76},
    {"Insert", "Insert", "Insert", 0, -0x52},
    {"Delete", "Delete", "Delete", 0, -0x53},
    {"CtrlPrintScreen", "PrintScreen", "PrintScreen", kCtrl, -0x72},
    {"CtrlShiftPrintScreen", "PrintScreen", "PrintScreen", kCtrl | kShift, -0x72},
    {"PrintScreenAloneIsNoKey", "PrintScreen", "PrintScreen", 0, kNone},
    {"CtrlAltPrintScreenIsSysRq", "PrintScreen", "PrintScreen", kCtrl | kAlt, kNone},
    {"CtrlDelete", "Delete", "Delete", kCtrl, -0x93},
    {"KeypadUpWithoutNumLock", "Numpad8", "ArrowUp", 0, -0x48},
    {"KeypadDigitWithNumLock", "Numpad8", "8", 0, '8'},
    {"KeypadEnter", "NumpadEnter", "Enter", 0, 13},
    {"AltX", "KeyX", "x", kAlt, -0x2D},
    {"AltQByPlaceOnAzerty", "KeyQ", "a", kAlt, -0x10},
    {"AltM", "KeyM", "m", kAlt, -0x32},
    {"Alt1", "Digit1", "1", kAlt, -0x78},
    {"Alt0", "Digit0", "0", kAlt, -0x81},
    {"AltMinus", "Minus", "-", kAlt, -0x82},
    {"AltEqual", "Equal", "=", kAlt, -0x83},
    {"AltCommaIsNothing", "Comma", ",", kAlt, kNone},
    {"CtrlA", "KeyA", "a", kCtrl, 1},
    {"CtrlShiftZ", "KeyZ", "Z", kCtrl | kShift, 26},
    {"CtrlLetterOfACyrillicLayout", "KeyC", "\xD1\x81", kCtrl, 3},
    {"CtrlBracket", "BracketLeft", "[", kCtrl, 27},
    {"CtrlBackslash", "Backslash", "\\", kCtrl, 28},
    {"Ctrl2IsNul", "Digit2", "2", kCtrl, -3},
    {"Ctrl6", "Digit6", "6", kCtrl, 30},
    {"CtrlMinus", "Minus", "-", kCtrl, 31},
    {"CtrlSpace", "Space", " ", kCtrl, ' '},
    {"CtrlSemicolonIsNothing", "Semicolon", ";", kCtrl, kNone},
    {"Tab", "Tab", "Tab", 0, 9},
    {"ShiftTab", "Tab", "Tab", kShift, -0x0F},
    {"Escape", "Escape", "Escape", 0, 27},
    {"Backspace", "Backspace", "Backspace", 0, 8},
    {"CtrlBackspace", "Backspace", "Backspace", kCtrl, 127},
    {"Enter", "Enter", "Enter", 0, 13},
    {"CtrlEnter", "Enter", "Enter", kCtrl, 10},
    {"Letter", "KeyA", "a", 0, 'a'},
    {"ShiftedLetter", "KeyA", "A", kShift, 'A'},
    {"Space", "Space", " ", 0, ' '},
    {"AccentedLetterInCodePage437", "Quote", "\xC3\xA9", 0, 0x82},
    {"EuroSignIsNot", "KeyE", "\xE2\x82\xAC", 0, kNone},
    {"ShiftAlone", "ShiftLeft", "Shift", kShift, kNone},
    {"DeadKey", "BracketLeft", "Dead", 0, kNone},
    {"CapsLock", "CapsLock", "CapsLock", 0, kNone},
    {"PrintScreenThePcKeepsToItself", "PrintScreen", "PrintScreen", 0, kNone},
    {"BrokenUtf8", "KeyA", "\xC3", 0, kNone},
};

class KeyMapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapTest, GivesThePcsCode) {
  const KeyCase& c = GetParam();
  // Both sides are optionals, so a case with kNone passes only if no code comes back; a code of 0
  // would fail it.
  EXPECT_EQ(web::pcKeyCode(c.code, c.key, c.modifiers), c.pc);
}

// The case's name becomes the end of the test's name, so it must be unique in the table and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMapTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PastedText, CharactersAreTypedAsTheirKeys) {
  EXPECT_EQ(web::pastedCharacterKey(U'a'), 'a');
  // The character itself is 10, which as a key is Ctrl+Enter in the table above, so it has to be
  // turned into 13.
  EXPECT_EQ(web::pastedCharacterKey(U'\n'), 13) << "a line break is Enter";
  EXPECT_EQ(web::pastedCharacterKey(U'\t'), 9);
  EXPECT_EQ(web::pastedCharacterKey(U'\u00E9'), 0x82);
  // Code page 437 draws this picture for byte 1, but as a key 1 is Ctrl+A, so pasting it must type
  // nothing.
  EXPECT_EQ(web::pastedCharacterKey(U'\u263A'), std::nullopt)
      << "a picture of a control code is no key";
  EXPECT_EQ(web::pastedCharacterKey(U'\u20AC'), std::nullopt);
}

}  // namespace
