#include "support/reference_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "model/cp437.h"

namespace mmetest {

namespace {

using term::InputEvent;
using Kind = InputEvent::Kind;

constexpr char kEsc = '\x1b';
// A sequence longer than this is garbage, not something still arriving.
constexpr size_t kMaxSequence = 64;

InputEvent keyEvent(int key) {
  return {Kind::Key, key};
}

// Modifier bits as terminals number them, one less than the parameter they send.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

int modifierBits(int parameter) {
  return parameter > 1 ? (parameter - 1) & (kShift | kAlt | kCtrl) : 0;
}

// The keys that terminals send as escape sequences, with the PC's scan codes plain and
// with Shift, Ctrl and Alt. The BIOS looks at Alt first, then Ctrl, then Shift.
enum class NamedKey : unsigned char {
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

struct ScanCodes {
  unsigned char plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 22> kNamedKeyScans = {{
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

int namedKeyCode(NamedKey key, int modifiers) {
  const ScanCodes& s = kNamedKeyScans[static_cast<size_t>(key)];
  if (modifiers & kAlt) return -s.alt;
  if (modifiers & kCtrl) return -s.ctrl;
  if (modifiers & kShift) return -s.shift;
  return -s.plain;
}

NamedKey functionKey(int n) {  // 1-based
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

// Alt with a letter gives the letter's scan code; with the top row's digits, - and = the
// codes 78h-83h.
std::optional<int> altKeyCode(int ch) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kRowScans[] = {0x10, 0x1E, 0x2C};
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  for (int r = 0; r < 3; ++r) {
    const size_t at = kRows[r].find(static_cast<char>(ch));
    if (at != std::string_view::npos) return -(kRowScans[r] + static_cast<int>(at));
  }
  if (ch >= '1' && ch <= '9') return -(0x78 + ch - '1');
  if (ch == '0') return -0x81;
  if (ch == '-') return -0x82;
  if (ch == '=') return -0x83;
  return std::nullopt;
}

std::optional<int> ctrlKeyCode(int ch) {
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

// A byte the terminal sends for a key on its own.
int plainByteKey(unsigned char b) {
  if (b == 0x7F) return 8;  // Backspace
  if (b == 0x00) return -3;
  return b;
}

// A non-ASCII character as its code page 437 code, when it has one. The pictures code page
// 437 shows for control codes (← ♪ • ⌂ ...) are no keys: typed or pasted, they are dropped
// rather than taken for Esc, Enter or Backspace.
std::optional<int> characterKey(char32_t ch) {
  const int code = mme::unicodeToCp437(ch);
  if (code < 0x80) return std::nullopt;
  return code;
}

// A key reported by its character and modifiers: the kitty keyboard protocol (CSI code ; m u)
// and xterm's modifyOtherKeys (CSI 27 ; m ; code ~).
std::optional<int> modifiedKey(int code, int modifiers) {
  const bool alt = modifiers & kAlt, ctrl = modifiers & kCtrl, shift = modifiers & kShift;
  switch (code) {
    case 27:
      return 27;
    case 13:
      return ctrl ? 10 : 13;
    case 9:
      return shift ? -0x0F : 9;
    case 8:
    case 127:
      if (alt) return -0x0E;
      return ctrl ? 127 : 8;
    default:
      break;
  }
  if (code >= 0x20 && code < 0x7F) {
    if (alt) return altKeyCode(code);
    if (ctrl) return ctrlKeyCode(code);
    if (shift && code >= 'a' && code <= 'z') return code - 'a' + 'A';
    return code;
  }
  if (code >= 0x80 && (code < 0xE000 || code > 0xF8FF)) return characterKey(char32_t(code));
  return std::nullopt;  // the protocol's private codes: keypad and other keys the PC lacks
}

// One parsed sequence: how long it is and what it meant.
struct Parsed {
  size_t length = 0;  // 0: incomplete
  std::vector<InputEvent> events;
  bool discarding = false;  // an overlong sequence, the rest of it still to come
  bool report = false;      // the terminal's own report (mouse, focus, an answer), no key
};

Parsed complete(size_t length) {
  return {length, {}};
}
Parsed complete(size_t length, InputEvent e) {
  return {length, {e}};
}
Parsed report(size_t length) {
  return {length, {}, false, true};
}
Parsed report(size_t length, InputEvent e) {
  return {length, {e}, false, true};
}
Parsed complete(size_t length, std::optional<int> key, bool shift = false) {
  if (!key) return complete(length);
  InputEvent e = keyEvent(*key);
  e.shift = shift;
  return complete(length, e);
}

struct Csi {
  char prefix = 0;          // '<', '?', '>' or '=' before the parameters
  std::vector<int> params;  // the first sub-field of each
  char final = 0;
  int param(size_t i, int fallback) const {
    return i < params.size() && params[i] >= 0 ? params[i] : fallback;
  }
};

// The button number of a mouse report: 0 left, 1 middle, 2 right.
pc::Button buttonOf(int number) {
  return number == 0 ? pc::Button::Left : number == 1 ? pc::Button::Middle : pc::Button::Right;
}

std::optional<InputEvent> sgrMouse(const Csi& c) {
  if (c.params.size() < 3) return std::nullopt;
  // Outside the window's top or left edge counts as its first cell: a release there must
  // still let the button go.
  const int b = c.params[0], x = std::max(c.params[1], 1), y = std::max(c.params[2], 1);
  if (b < 0 || (b & 64) || (b & 128)) return std::nullopt;  // wheel, extras
  InputEvent e{Kind::MouseMove, 0, x - 1, y - 1};
  if (b & 32) return e;  // motion, with or without a button held
  const int button = b & 3;
  if (button == 3) return e;
  e.kind = c.final == 'M' ? Kind::MousePress : Kind::MouseRelease;
  e.button = buttonOf(button);
  return e;
}

// rxvt's finals for its numbered keys: ~ plain, $ Shift, ^ Ctrl, @ Ctrl+Shift.
int rxvtFinalModifiers(char final) {
  switch (final) {
    case '$':
      return kShift;
    case '^':
      return kCtrl;
    case '@':
      return kCtrl | kShift;
    default:
      return 0;
  }
}

// rxvt's and the Linux console's Shift+F3 to Shift+F10 (their Shift+F1 and Shift+F2 send
// F11 and F12): the numbers that follow 24, with gaps where F5 and F7 would be.
std::optional<NamedKey> shiftedFunctionKey(int n) {
  static constexpr int kNumbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int k = 0; k < 8; ++k)
    if (kNumbers[k] == n) return functionKey(k + 3);
  return std::nullopt;
}

std::optional<int> tildeKey(const Csi& c, int extraModifiers) {
  const int n = c.param(0, 0);
  const int modifiers = modifierBits(c.param(1, 1)) | rxvtFinalModifiers(c.final) | extraModifiers;
  switch (n) {
    case 1:
    case 7:
      return namedKeyCode(NamedKey::Home, modifiers);
    case 2:
      return namedKeyCode(NamedKey::Ins, modifiers);
    case 3:
      return namedKeyCode(NamedKey::Del, modifiers);
    case 4:
    case 8:
      return namedKeyCode(NamedKey::End, modifiers);
    case 5:
      return namedKeyCode(NamedKey::PgUp, modifiers);
    case 6:
      return namedKeyCode(NamedKey::PgDn, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return namedKeyCode(functionKey(n - 10), modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return namedKeyCode(functionKey(n - 11), modifiers);
    case 23:
    case 24:
      return namedKeyCode(functionKey(n - 12), modifiers);
    case 27:
      if (c.final != '~') return std::nullopt;
      return modifiedKey(c.param(2, 0), modifierBits(c.param(1, 1)) | extraModifiers);
    default:
      if (const auto f = shiftedFunctionKey(n)) return namedKeyCode(*f, modifiers | kShift);
      return std::nullopt;
  }
}

// The final letter of CSI and SS3 sequences for cursor keys, Home/End and F1-F4.
std::optional<int> letterKey(char final, int modifiers) {
  switch (final) {
    case 'A':
      return namedKeyCode(NamedKey::Up, modifiers);
    case 'B':
      return namedKeyCode(NamedKey::Down, modifiers);
    case 'C':
      return namedKeyCode(NamedKey::Right, modifiers);
    case 'D':
      return namedKeyCode(NamedKey::Left, modifiers);
    case 'H':
      return namedKeyCode(NamedKey::Home, modifiers);
    case 'F':
      return namedKeyCode(NamedKey::End, modifiers);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return namedKeyCode(functionKey(final - 'P' + 1), modifiers);
    default:
      return std::nullopt;
  }
}

// st's editing keys, as its key table lists them where no keypad mode was asked for: one
// number (-1 none) and the final.
struct EditingFunction {
  int number;
  char final;
  NamedKey key;
  int modifiers;
};
constexpr EditingFunction kEditingFunctions[] = {
    {4, 'h', NamedKey::Ins, 0},       {4, 'l', NamedKey::Ins, kShift},
    {-1, 'L', NamedKey::Ins, kCtrl},  {-1, 'P', NamedKey::Del, 0},
    {-1, 'M', NamedKey::Del, kCtrl},  {2, 'K', NamedKey::Del, kShift},
    {-1, 'K', NamedKey::End, kShift}, {-1, 'J', NamedKey::End, kCtrl},
    {2, 'J', NamedKey::Home, kShift},
};

// The key of an editing function; nothing, but for CSI P, which is F1 under the kitty
// protocol or with numbers, for another form of one of their finals.
std::optional<Parsed> editingFunction(const Csi& c, size_t length, int extraModifiers,
                                      bool kittyKeyboard) {
  if (c.final == 'P' && (kittyKeyboard || c.params.size() != 1 || c.params[0] >= 0))
    return std::nullopt;
  bool known = false;
  for (const EditingFunction& f : kEditingFunctions) {
    if (f.final != c.final) continue;
    known = true;
    if (c.params.size() == 1 && c.params[0] == f.number)
      return complete(length, namedKeyCode(f.key, f.modifiers | extraModifiers));
  }
  if (known) return complete(length);
  return std::nullopt;
}

// `extraModifiers`: Alt, when an Esc came before the sequence.
Parsed dispatchCsi(const Csi& c, size_t length, int extraModifiers,
                   const term::InputDialect& dialect) {
  if (c.prefix == '<') {
    if (c.final != 'M' && c.final != 'm') return report(length);
    const auto e = sgrMouse(c);
    return e ? report(length, *e) : report(length);
  }
  if (c.prefix == '?') {
    if (c.final == 'u') return report(length, InputEvent{Kind::KittyKeyboard});
    if (c.final == 'c') return report(length, InputEvent{Kind::DeviceAttributes});
    return report(length);
  }
  if (c.prefix != 0) return report(length);
  const int modifiers = modifierBits(c.param(1, 1)) | extraModifiers;
  // Shift travels beside the code of a key whose form says it.
  const bool shift = ((modifiers | rxvtFinalModifiers(c.final)) & kShift) != 0;
  switch (c.final) {
    case '~':
    case '$':
    case '^':
    case '@':
      return complete(length, tildeKey(c, extraModifiers), shift);
    case 'u':
      return complete(length, modifiedKey(c.param(0, 0), modifiers), shift);
    case 'Z':
      return complete(length, -0x0F);  // Shift+Tab; with Alt too, as in the kitty form
    case 'O':
      return report(length, InputEvent{Kind::FocusLost});
    case 'I':
      return report(length);  // focus gained
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt's Shift+cursor keys
      return complete(length,
                      letterKey(static_cast<char>(c.final - 'a' + 'A'), modifiers | kShift));
    default:
      if (auto p = editingFunction(c, length, extraModifiers, dialect.kittyKeyboard)) return *p;
      return complete(length, letterKey(c.final, modifiers));
  }
}

// ESC [ M b x y: the old mouse report, three raw bytes offset by 32.
Parsed x10Mouse(std::string_view s) {
  if (s.size() < 6) return {};
  const int b = static_cast<unsigned char>(s[3]) - 32;
  const int col = static_cast<unsigned char>(s[4]) - 33;
  const int row = static_cast<unsigned char>(s[5]) - 33;
  if (b < 0 || col < 0 || row < 0 || (b & 64)) return report(6);
  InputEvent e{Kind::MouseMove, 0, col, row};
  const int button = b & 3;
  if (b & 32) return report(6, e);
  if (button == 3)
    e.kind = Kind::MouseReleaseAll;
  else {
    e.kind = Kind::MousePress;
    e.button = buttonOf(button);
  }
  return report(6, e);
}

bool isParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}
bool isFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

// The rest of a sequence too long to be anything we know: its parameters and intermediates
// up to and including its final byte go, so that none of them are typed as keys. An Esc or
// another byte that cannot be part of it ends it early and stays.
Parsed skipOverlong(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (isFinal(b)) return complete(i + 1);
    if (!isParameterOrIntermediate(b)) return complete(i);
  }
  return {s.size(), {}, true};
}

// rxvt sends Shift with its numbered keys as a final `$` (ESC [ 2 $ Shift+Ins), which
// elsewhere is an intermediate byte: it is the final after one number and nothing else.
bool isRxvtShiftFinal(const Csi& c, int value, unsigned char b) {
  return b == '$' && c.prefix == 0 && c.params.empty() && value >= 0;
}

// s starts with ESC [.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): kept as it was, the oracle
Parsed parseCsi(std::string_view s, int extraModifiers, const term::InputDialect& dialect) {
  if (s.size() < 3) return {};
  if (s[2] == 'M' && dialect.x10Mouse) return x10Mouse(s);
  if (s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A ... E
    if (s.size() < 4) return {};
    if (s[3] >= 'A' && s[3] <= 'E')
      return complete(4, namedKeyCode(functionKey(s[3] - 'A' + 1), extraModifiers));
    return complete(4);
  }
  Csi c;
  size_t i = 2;
  if (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=') c.prefix = s[i++];
  int value = -1;
  bool subField = false;
  for (; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b >= '0' && b <= '9') {
      if (!subField) value = (value < 0 ? 0 : value) * 10 + (b - '0');
      if (value > 0xFFFFF) value = 0xFFFFF;
    } else if (b == ';') {
      c.params.push_back(value);
      value = -1;
      subField = false;
    } else if (b == ':') {
      subField = true;
    } else if ((b >= 0x40 && b <= 0x7E) || isRxvtShiftFinal(c, value, b)) {
      c.params.push_back(value);
      c.final = static_cast<char>(b);
      return dispatchCsi(c, i + 1, extraModifiers, dialect);
    } else if (b >= 0x20 && b <= 0x2F) {
      // an intermediate byte: no key we decode has one
    } else {
      return complete(i);  // broken off: drop what came so far
    }
    if (i + 1 >= kMaxSequence) {
      Parsed p = skipOverlong(s.substr(i + 1));
      p.length += i + 1;
      return p;
    }
  }
  return {};
}

// The final of ESC O as a key: the cursor keys, Home/End, F1-F4, keypad Enter, and rxvt's
// Ctrl+cursor keys in lower case.
std::optional<int> ss3Key(char final, int modifiers) {
  if (final == 'M') return 13;  // keypad Enter
  if (final >= 'a' && final <= 'd')
    return letterKey(static_cast<char>(final - 'a' + 'A'), modifiers | kCtrl);
  return letterKey(final, modifiers);
}

// s starts with ESC O. Without a final byte after its digits it was no sequence: Alt+O, and
// what follows is decoded on its own.
Parsed parseSs3(std::string_view s, int extraModifiers) {
  size_t i = 2;
  int modifier = 1;
  while (i < s.size() && i < kMaxSequence && s[i] >= '0' && s[i] <= '9') modifier = s[i++] - '0';
  if (i >= s.size()) return {};
  if (!isFinal(static_cast<unsigned char>(s[i]))) return complete(2, altKeyCode('o'));
  return complete(i + 1, ss3Key(s[i], modifierBits(modifier) | extraModifiers));
}

// The shapes a cursor can have: DECSCUSR's numbers.
constexpr int kMaxCursorShape = 99;

// The answer to a request for a setting (DECRQSS), ESC P Ps $ r Pt ESC \; of the settings
// only the cursor's shape ("N SP q") is ever asked for.
std::optional<InputEvent> settingAnswer(std::string_view body) {
  if (body.size() < 3 || body[1] != '$' || body[2] != 'r') return std::nullopt;
  std::string_view pt = body.substr(3);
  if (pt.size() < 3 || !pt.ends_with(" q")) return std::nullopt;
  pt.remove_suffix(2);
  int shape = 0;
  for (char ch : pt) {
    if (ch < '0' || ch > '9') return std::nullopt;
    shape = shape * 10 + (ch - '0');
    if (shape > kMaxCursorShape) return std::nullopt;
  }
  return InputEvent{Kind::CursorShape, shape};
}

// s starts with ESC P and a digit: a device control string, which only comes as an answer.
// It runs to the string terminator ESC \; an Esc before anything else breaks it off.
Parsed parseDcs(std::string_view s) {
  for (size_t i = 2; i < s.size() && i < kMaxSequence; ++i) {
    if (s[i] != kEsc) continue;
    if (i + 1 >= s.size()) return {};
    if (s[i + 1] != '\\') return report(i);
    const auto answer = settingAnswer(s.substr(2, i - 2));
    return answer ? report(i + 2, *answer) : report(i + 2);
  }
  if (s.size() >= kMaxSequence) return report(kMaxSequence);
  return {};
}

bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// s starts with ESC ESC: Alt with a key that sends a sequence, as rxvt and xterm's
// metaSendsEscape give it (ESC ESC [ A Alt+Up), or Esc before a report or another Esc.
Parsed parseAltSequence(std::string_view s, bool alone, const term::InputDialect& dialect) {
  if (s.size() == 2) return alone ? Parsed{2, {keyEvent(27), keyEvent(27)}} : Parsed{};
  if (s[2] != '[' && s[2] != 'O') return complete(1, 27);
  if (s[2] == 'O' && s.size() == 3)
    return alone ? Parsed{3, {keyEvent(27), keyEvent(*altKeyCode('o'))}} : Parsed{};
  Parsed p = s[2] == '[' ? parseCsi(s.substr(1), kAlt, dialect) : parseSs3(s.substr(1), kAlt);
  if (p.length == 0) return p;
  if (p.report || (s[2] == 'O' && p.length == 2)) return complete(1, 27);
  p.length += 1;
  return p;
}

// s starts with ESC; `alone`: no more bytes will come to complete it.
Parsed parseEscape(std::string_view s, bool alone, const term::InputDialect& dialect) {
  if (s.size() == 1) return alone ? complete(1, 27) : Parsed{};
  const unsigned char next = static_cast<unsigned char>(s[1]);
  if (next == '[') return parseCsi(s, 0, dialect);
  if (next == 'O') {
    if (s.size() == 2) return alone ? complete(2, altKeyCode('o')) : Parsed{};
    return parseSs3(s, 0);
  }
  if (next == 'P') {
    if (s.size() == 2) return alone ? complete(2, altKeyCode('p')) : Parsed{};
    if (isDigit(s[2])) return parseDcs(s);
  }
  if (next == kEsc) return parseAltSequence(s, alone, dialect);
  if (next >= 0x80) return complete(1, 27);
  if (const auto alt = altKeyCode(next)) return complete(2, alt);
  if (next == 0x7F || next == 0x08) return complete(2, -0x0E);  // Alt+Backspace
  // Esc followed by a key Alt does nothing with: both as they are.
  return {2, {keyEvent(27), keyEvent(plainByteKey(next))}};
}

// Unicode's table of well-formed UTF-8: the lead bytes of each row, the range of the byte
// after them, and the sequence's length; every later byte is 80-BF.
struct WellFormedRow {
  unsigned char leadLow, leadHigh, secondLow, secondHigh;
  size_t length;
};
constexpr WellFormedRow kWellFormed[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// A character typed or pasted; the bytes of a broken sequence, up to the first that does not
// fit, are dropped.
Parsed parseUtf8(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const WellFormedRow* row = nullptr;
  for (const WellFormedRow& r : kWellFormed)
    if (lead >= r.leadLow && lead <= r.leadHigh) row = &r;
  if (row == nullptr) return complete(1);
  char32_t ch = lead & (0x3F >> (row->length - 1));
  for (size_t k = 1; k < row->length; ++k) {
    if (k >= s.size()) return {};
    const auto b = static_cast<unsigned char>(s[k]);
    const bool fits = k == 1 ? b >= row->secondLow && b <= row->secondHigh : (b & 0xC0) == 0x80;
    if (!fits) return complete(k);
    ch = ch << 6 | (b & 0x3F);
  }
  return complete(row->length, characterKey(ch));
}

// What a pending Esc may still become decides itself by the timeout: Esc, Alt+O, Alt+P, two
// Escs, or Esc and Alt+O.
bool escTimeoutDecides(std::string_view rest) {
  return rest == "\x1b" || rest == "\x1bO" || rest == "\x1bP" || rest == "\x1b\x1b" ||
         rest == "\x1b\x1bO";
}

}  // namespace

ReferenceDecodeResult referenceDecodeInput(std::string_view bytes, bool escTimedOut,
                                           bool discarding, term::InputDialect dialect) {
  ReferenceDecodeResult result;
  size_t i = 0;
  if (discarding) {
    const Parsed p = skipOverlong(bytes);
    i = p.length;
    result.discarding = p.discarding;
  }
  while (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i);
    const unsigned char b = static_cast<unsigned char>(rest[0]);
    Parsed p;
    if (b == kEsc)
      p = parseEscape(rest, escTimedOut, dialect);
    else if (b >= 0x80)
      p = parseUtf8(rest);
    else
      p = complete(1, plainByteKey(b));
    if (p.length == 0) {
      result.escPending = escTimeoutDecides(rest);
      break;
    }
    result.events.insert(result.events.end(), p.events.begin(), p.events.end());
    result.discarding = p.discarding;
    i += p.length;
  }
  result.consumed = i;
  return result;
}

}  // namespace mmetest
