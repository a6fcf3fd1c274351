#include "term/decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/cp437.h"
#include "model/utf8.h"
#include "pc/key_codes.h"

namespace term {

namespace {

using Kind = InputEvent::Kind;

constexpr char kEsc = '\x1b';
// A sequence longer than this is garbage, not something still arriving.
constexpr size_t kMaxSequence = 64;

InputEvent keyEvent(int key) {
  return {Kind::Key, key};
}

using pc::kAlt;
using pc::kCtrl;
using pc::kShift;
using pc::NamedKey;
using pc::namedKeyCode;

// Modifier bits as terminals number them, one less than the parameter they send.
int modifierBits(int parameter) {
  return parameter > 1 ? (parameter - 1) & (kShift | kAlt | kCtrl) : 0;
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

// Esc, Enter, Tab and Backspace, whose codes Alt leaves as they are.
std::optional<pc::EditingKey> editingKey(int code) {
  switch (code) {
    case 27:
      return pc::EditingKey::Esc;
    case 13:
      return pc::EditingKey::Enter;
    case 9:
      return pc::EditingKey::Tab;
    case 8:
    case 127:
      return pc::EditingKey::Backspace;
    default:
      return std::nullopt;
  }
}

// A key reported by its character and modifiers: the kitty keyboard protocol (CSI code ; m u)
// and xterm's modifyOtherKeys (CSI 27 ; m ; code ~).
std::optional<int> modifiedKey(int code, int modifiers) {
  if (const auto k = editingKey(code)) return pc::editingKeyCode(*k, modifiers);
  if (code >= 0x20 && code < 0x7F) {
    if (modifiers & kAlt) return pc::altKeyCode(static_cast<char>(code));
    if (modifiers & kCtrl) return pc::ctrlKeyCode(static_cast<char>(code));
    if ((modifiers & kShift) && code >= 'a' && code <= 'z') return code - 'a' + 'A';
    return code;
  }
  if (code >= 0x80 && (code < 0xE000 || code > 0xF8FF)) return characterKey(char32_t(code));
  return std::nullopt;  // the protocol's private codes: keypad and other keys the PC lacks
}

// One parsed sequence: how long it is and what it meant. No sequence means more than two
// events, so they are held here and not on the heap.
struct Parsed {
  size_t length = 0;  // 0: incomplete
  std::array<InputEvent, 2> events{};
  uint8_t eventCount = 0;
  bool discarding = false;  // an overlong sequence, the rest of it still to come
  bool report = false;      // the terminal's own report (mouse, focus, an answer), no key
};

Parsed complete(size_t length) {
  return {length};
}
Parsed complete(size_t length, InputEvent e) {
  return {length, {e}, 1};
}
Parsed complete(size_t length, InputEvent first, InputEvent second) {
  return {length, {first, second}, 2};
}
Parsed report(size_t length) {
  return {length, {}, 0, false, true};
}
Parsed report(size_t length, InputEvent e) {
  return {length, {e}, 1, false, true};
}
Parsed complete(size_t length, std::optional<int> key, bool shift = false) {
  if (!key) return complete(length);
  InputEvent e = keyEvent(*key);
  e.shift = shift;
  return complete(length, e);
}

// No sequence we decode reads past its third parameter; the rest are only counted.
constexpr size_t kKeptParams = 4;
static_assert(kKeptParams >= 3, "a mouse report has three parameters");

struct Csi {
  char prefix = 0;                        // '<', '?', '>' or '=' before the parameters
  std::array<int, kKeptParams> params{};  // the first sub-field of each; -1 when empty
  size_t paramCount = 0;
  char final = 0;
  void add(int value) {
    if (paramCount < kKeptParams) params[paramCount] = value;
    ++paramCount;
  }
  int param(size_t i, int fallback) const {
    return i < paramCount && i < kKeptParams && params[i] >= 0 ? params[i] : fallback;
  }
};

// The button number of a mouse report: 0 left, 1 middle, 2 right.
pc::Button buttonOf(int number) {
  return number == 0 ? pc::Button::Left : number == 1 ? pc::Button::Middle : pc::Button::Right;
}

std::optional<InputEvent> sgrMouse(const Csi& c) {
  if (c.paramCount < 3) return std::nullopt;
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
    if (kNumbers[k] == n) return pc::functionKey(k + 3);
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
      return namedKeyCode(pc::functionKey(n - 10), modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return namedKeyCode(pc::functionKey(n - 11), modifiers);
    case 23:
    case 24:
      return namedKeyCode(pc::functionKey(n - 12), modifiers);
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
      return namedKeyCode(pc::functionKey(final - 'P' + 1), modifiers);
    default:
      return std::nullopt;
  }
}

// st's editing keys where no keypad mode was asked for: the editing functions of ECMA-48
// (CSI 4 h insert mode, CSI P delete a character, CSI 2 J erase the display ...), one number
// at most. CSI H is Home on every terminal; CSI P is F1 under the kitty protocol.
std::optional<int> editingFunctionKey(const Csi& c, int extraModifiers, bool kittyKeyboard) {
  if (c.paramCount > 1) return std::nullopt;
  const int n = c.param(0, -1);
  auto key = [&](NamedKey k, int modifiers) { return namedKeyCode(k, modifiers | extraModifiers); };
  switch (c.final) {
    case 'h':
      if (n == 4) return key(NamedKey::Ins, 0);
      break;
    case 'l':
      if (n == 4) return key(NamedKey::Ins, kShift);
      break;
    case 'L':
      if (n < 0) return key(NamedKey::Ins, kCtrl);
      break;
    case 'P':
      if (n < 0 && !kittyKeyboard) return key(NamedKey::Del, 0);
      break;
    case 'M':
      if (n < 0) return key(NamedKey::Del, kCtrl);
      break;
    case 'K':
      if (n < 0) return key(NamedKey::End, kShift);
      if (n == 2) return key(NamedKey::Del, kShift);
      break;
    case 'J':
      if (n < 0) return key(NamedKey::End, kCtrl);
      if (n == 2) return key(NamedKey::Home, kShift);
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The finals that editingFunctionKey knows; any other is a key of letterKey's.
bool isEditingFunction(char final) {
  return final == 'h' || final == 'l' || final == 'L' || final == 'M' || final == 'K' ||
         final == 'J';
}

// `extraModifiers`: Alt, when an Esc came before the sequence.
Parsed dispatchCsi(const Csi& c, size_t length, int extraModifiers, const InputDialect& dialect) {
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
      if (const auto k = editingFunctionKey(c, extraModifiers, dialect.kittyKeyboard))
        return complete(length, *k);
      if (isEditingFunction(c.final)) return complete(length);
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
  Parsed rest{s.size()};
  rest.discarding = true;
  return rest;
}

// rxvt sends Shift with its numbered keys as a final `$` (ESC [ 2 $ Shift+Ins), which
// elsewhere is an intermediate byte: it is the final after one number and nothing else.
bool isRxvtShiftFinal(const Csi& c, int value, unsigned char b) {
  return b == '$' && c.prefix == 0 && c.paramCount == 0 && value >= 0;
}

// s starts with ESC [ [: the Linux console's F1-F5, ESC [ [ A ... E.
Parsed parseLinuxFunctionKey(std::string_view s, int extraModifiers) {
  if (s.size() < 4) return {};
  if (s[3] >= 'A' && s[3] <= 'E')
    return complete(4, namedKeyCode(pc::functionKey(s[3] - 'A' + 1), extraModifiers));
  return complete(4);
}

// A parameter with one more digit; a sub-field's digits are passed over, and a number
// stops growing at 0xFFFFF.
int withDigit(int value, bool subField, unsigned char b) {
  if (!subField) value = (value < 0 ? 0 : value) * 10 + (b - '0');
  return value > 0xFFFFF ? 0xFFFFF : value;
}

// s starts with ESC [.
Parsed parseCsi(std::string_view s, int extraModifiers, const InputDialect& dialect) {
  if (s.size() < 3) return {};
  if (s[2] == 'M' && dialect.x10Mouse) return x10Mouse(s);
  if (s[2] == '[') return parseLinuxFunctionKey(s, extraModifiers);
  Csi c;
  size_t i = 2;
  if (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=') c.prefix = s[i++];
  int value = -1;
  bool subField = false;
  for (; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b >= '0' && b <= '9') {
      value = withDigit(value, subField, b);
    } else if (b == ';') {
      c.add(value);
      value = -1;
      subField = false;
    } else if (b == ':') {
      subField = true;
    } else if ((b >= 0x40 && b <= 0x7E) || isRxvtShiftFinal(c, value, b)) {
      c.add(value);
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
  if (!isFinal(static_cast<unsigned char>(s[i]))) return complete(2, pc::altKeyCode('o'));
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
Parsed parseAltSequence(std::string_view s, bool alone, const InputDialect& dialect) {
  if (s.size() == 2) return alone ? complete(2, keyEvent(27), keyEvent(27)) : Parsed{};
  if (s[2] != '[' && s[2] != 'O') return complete(1, 27);
  if (s[2] == 'O' && s.size() == 3)
    return alone ? complete(3, keyEvent(27), keyEvent(*pc::altKeyCode('o'))) : Parsed{};
  Parsed p = s[2] == '[' ? parseCsi(s.substr(1), kAlt, dialect) : parseSs3(s.substr(1), kAlt);
  if (p.length == 0) return p;
  if (p.report || (s[2] == 'O' && p.length == 2)) return complete(1, 27);
  p.length += 1;
  return p;
}

// s starts with ESC; `alone`: no more bytes will come to complete it.
Parsed parseEscape(std::string_view s, bool alone, const InputDialect& dialect) {
  if (s.size() == 1) return alone ? complete(1, 27) : Parsed{};
  const unsigned char next = static_cast<unsigned char>(s[1]);
  if (next == '[') return parseCsi(s, 0, dialect);
  if (next == 'O') {
    if (s.size() == 2) return alone ? complete(2, pc::altKeyCode('o')) : Parsed{};
    return parseSs3(s, 0);
  }
  if (next == 'P') {
    if (s.size() == 2) return alone ? complete(2, pc::altKeyCode('p')) : Parsed{};
    if (isDigit(s[2])) return parseDcs(s);
  }
  if (next == kEsc) return parseAltSequence(s, alone, dialect);
  if (next >= 0x80) return complete(1, 27);
  if (const auto alt = pc::altKeyCode(static_cast<char>(next))) return complete(2, alt);
  if (next == 0x7F || next == 0x08) return complete(2, pc::kAltBackspace);
  // Esc followed by a key Alt does nothing with: both as they are.
  return complete(2, keyEvent(27), keyEvent(plainByteKey(next)));
}

// A character typed or pasted; the bytes of a broken sequence are dropped.
Parsed parseUtf8(std::string_view s) {
  const mme::Utf8Char c = mme::decodeUtf8(s);
  if (c.status == mme::Utf8Char::Status::Incomplete) return {};
  if (!c.ok()) return complete(c.length);
  return complete(c.length, characterKey(c.ch));
}

// What a pending Esc may still become decides itself by the timeout: Esc, Alt+O, Alt+P, two
// Escs, or Esc and Alt+O.
bool escTimeoutDecides(std::string_view rest) {
  return rest == "\x1b" || rest == "\x1bO" || rest == "\x1bP" || rest == "\x1b\x1b" ||
         rest == "\x1b\x1bO";
}

}  // namespace

DecodeEnd decodeInput(std::string_view bytes, bool escTimedOut, bool discarding,
                      std::vector<InputEvent>& events, InputDialect dialect) {
  DecodeEnd result;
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
    events.insert(events.end(), p.events.begin(), p.events.begin() + p.eventCount);
    result.discarding = p.discarding;
    i += p.length;
  }
  result.consumed = i;
  return result;
}

DecodeResult decodeInput(std::string_view bytes, bool escTimedOut, bool discarding,
                         InputDialect dialect) {
  DecodeResult result;
  static_cast<DecodeEnd&>(result) =
      decodeInput(bytes, escTimedOut, discarding, result.events, dialect);
  return result;
}

}  // namespace term
