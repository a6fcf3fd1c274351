// Terminal input to DOS key codes and mouse reports, as xterm, kitty and plain VTs send it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/decoder.h"

namespace {

using term::decodeInput;
using term::InputEvent;
using Kind = InputEvent::Kind;
using pc::Button;

// Codes above zero are characters or control codes, and codes below zero are a PC scan code
// negated, so Alt+Q, scan code 0x10, is -16. The table writes these in decimal or hex as it likes:
// -72 and -0x48 are both Up.
InputEvent key(int code) {
  return {Kind::Key, code};
}
// Cells count from 0, while the terminal counts from 1: the SGR report ESC [ < 35 ; 10 ; 5 M must
// come out as move(9, 4). In the old X10 form each coordinate is a byte 33 above the cell, so '*'
// (42) is column 9 and '%' (37) is row 4.
InputEvent move(int col, int row) {
  return {Kind::MouseMove, 0, col, row};
}
// The 0 fills the key's place, which a mouse event does not use. In an SGR report the modifiers
// are added to the button number, and the rows expect them to be ignored: 16 (Ctrl) and 4 (Shift)
// are still a left press. An added 32 makes the report a move, and 64 and 65, the wheel, give no
// event.
InputEvent press(Button b, int col, int row) {
  return {Kind::MousePress, 0, col, row, b};
}
// An SGR release ends in a small m and names its button. The X10 form cannot name it, so the row
// for that release spells out MouseReleaseAll instead of using this helper. Coordinates of 0, sent
// for a release outside the window, are expected as cell 0 and not as -1.
InputEvent release(Button b, int col, int row) {
  return {Kind::MouseRelease, 0, col, row, b};
}
// For events that say everything with their kind. A cursor shape answer is not one of them: it
// carries the shape number in the key's place, so its rows are written out in full.
InputEvent event(Kind k) {
  return {k};
}

// Turning both lists into text lets one EXPECT_EQ compare count, order and fields, and print both
// sides when they differ. The shift flag is left out, so no row of the table can notice a wrong
// one; ShiftGoesBesideACodeThatDoesNotTellIt checks it directly.
std::string show(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    s += "{kind " + std::to_string(static_cast<int>(e.kind)) + " key " + std::to_string(e.key) +
         " at " + std::to_string(e.col) + "," + std::to_string(e.row) + " button " +
         std::to_string(static_cast<int>(e.button)) + "} ";
  }
  // A failure message then shows a visible word where no event came. It cannot be mistaken for a
  // list with events in it, as each of those begins with "{kind".
  return s.empty() ? "(nothing)" : s;
}

// Makes the raw input readable in failure messages, so that an Esc in it does not act on the
// terminal the test runs in.
std::string printable(const std::string& bytes) {
  std::string s;
  // The byte must be unsigned: as a signed char 0xc3 would be negative, would pass for a control
  // code and would index the digit string out of range. Unsigned, its upper half gives 12, 'c',
  // and its lower half 3, '3'.
  for (unsigned char b : bytes) {
    // Esc is below 0x20 too, so it has to be tested before the range or it would be printed as
    // \x1b.
    if (b == 0x1b)
      s += "\\e";
    else if (b < 0x20 || b >= 0x7f)
      s += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    else
      s += static_cast<char>(b);
  }
  return s;
}

// What the terminal was asked for: the kitty protocol, the old mouse reports.
constexpr term::InputDialect kKitty{.kittyKeyboard = true};
// With this set, ESC [ M is the start of a mouse report and takes three more bytes; without it the
// same bytes are st's Ctrl+Del. The input "\x1b[M !!" stands in the table under both settings: one
// left press at 0,0 here, and Ctrl+Del, a space and two '!' keys by default.
constexpr term::InputDialect kX10{.x10Mouse = true};

// One row of the table: some input and all that must come out of it. Both table tests run every
// row, so a new row is checked whole and also cut at each byte.
struct Case {
  const char* what;
  // A std::string and not a C string, because the input may hold a NUL: Ctrl+2 sends just that
  // byte, and a C string would end before it.
  std::string bytes;
  // An empty list is an expectation too: the input must be swallowed without an event, as for the
  // euro sign or the wheel.
  std::vector<InputEvent> events;
  // Rows that leave this out use the defaults. It decides what ambiguous bytes mean: ESC [ P is
  // Del by default and F1 under kKitty.
  term::InputDialect dialect{};  // the set-up's own: SGR mouse reports, no kitty protocol
};

// Many rows for dropped input end in a plain key such as z, q or x, which proves that decoding
// resumes at the right byte. Some literals are split after "\x1b" because a hex escape takes all
// hex digits that follow: "\x1ba" would be one escape and not Esc and 'a'. In modified keys the
// parameter is 1 plus Shift 1, Alt 2, Ctrl 4 and caps lock 64, so 5 is Ctrl, and 69 is Ctrl with
// caps lock on, which must give the same key as 5.
const std::vector<Case> kCases = {
    // Plain keys, the same on every terminal.
    {"letter", "a", {key('a')}},
    {"capital", "A", {key('A')}},
    {"Enter", "\r", {key(13)}},
    {"Tab", "\t", {key(9)}},
    {"Backspace as DEL", "\x7f", {key(8)}},
    {"Backspace as BS", "\x08", {key(8)}},
    {"Alt+Backspace as Esc DEL", "\x1b\x7f", {key(-0x0E)}},
    {"Alt+Backspace as Esc BS", "\x1b\x08", {key(-0x0E)}},
    {"Ctrl+Y", "\x19", {key(25)}},
    {"Ctrl+A", "\x01", {key(1)}},
    {"Ctrl+C is a key", "\x03", {key(3)}},
    {"Ctrl+Q", "\x11", {key(17)}},
    {"Ctrl+S", "\x13", {key(19)}},
    {"Ctrl+Z", "\x1a", {key(26)}},
    {"Ctrl+J", "\n", {key(10)}},
    {"Ctrl+backslash", "\x1c", {key(28)}},
    {"Ctrl+]", "\x1d", {key(29)}},
    {"Ctrl+6", "\x1e", {key(30)}},
    {"Ctrl+-", "\x1f", {key(31)}},
    {"Ctrl+2 is NUL", std::string(1, '\0'), {key(-3)}},
    {"pasted text in order", "ab\rc", {key('a'), key('b'), key(13), key('c')}},
    // Outside ASCII: the code page 437 code, or nothing.
    {"e acute", "\xc3\xa9", {key(0x82)}},
    {"u umlaut", "\xc3\xbc", {key(0x81)}},
    {"box line", "\xe2\x94\x82", {key(0xB3)}},
    {"euro sign has no code", "\xe2\x82\xac", {}},
    {"stray continuation byte", "\x80z", {key('z')}},
    {"overlong form dropped", "\xc0\xafz", {key('z')}},
    {"overlong three-byte form dropped", "\xe0\x82\x82z", {key('z')}},
    {"surrogate dropped", "\xed\xa0\x80z", {key('z')}},
    {"broken sequence keeps the byte after it", "\xe2\x94z", {key('z')}},
    // The pictures of the control codes are characters, never Esc, Enter, Bell or Backspace.
    {"arrow glyph typed", "\xe2\x86\x90z", {key('z')}},
    {"note glyph typed", "\xe2\x99\xaa", {}},
    {"bullet glyph typed", "\xe2\x80\xa2", {}},
    {"house glyph typed", "\xe2\x8c\x82", {}},
    {"house glyph kitty", "\x1b[8962u", {}},
    // xterm function keys, plain and modified.
    {"F1 xterm", "\x1bOP", {key(-59)}},
    {"F4 xterm", "\x1bOS", {key(-62)}},
    {"F5", "\x1b[15~", {key(-63)}},
    {"F6", "\x1b[17~", {key(-64)}},
    {"F10", "\x1b[21~", {key(-68)}},
    {"F11", "\x1b[23~", {key(-133)}},
    {"F12", "\x1b[24~", {key(-134)}},
    {"Shift+F1", "\x1b[1;2P", {key(-84)}},
    {"Shift+F3 (not a cursor report)", "\x1b[1;2R", {key(-86)}},
    {"Shift+F10", "\x1b[21;2~", {key(-93)}},
    {"Ctrl+F1", "\x1b[1;5P", {key(-94)}},
    {"Ctrl+F10", "\x1b[21;5~", {key(-103)}},
    {"Alt+F1", "\x1b[1;3P", {key(-104)}},
    {"Alt+F10", "\x1b[21;3~", {key(-113)}},
    {"F1 rxvt", "\x1b[11~", {key(-59)}},
    {"F1 Linux console", "\x1b[[A", {key(-59)}},
    {"F5 Linux console", "\x1b[[E", {key(-63)}},
    // rxvt's function keys: Shift+F1 and F2 send F11's and F12's bytes, Shift+F3 to F10 the
    // numbers after them, and the final says Shift ($), Ctrl (^) or both (@).
    {"Shift+F1 rxvt is F11", "\x1b[23~", {key(-0x85)}},
    {"Shift+F3 rxvt", "\x1b[25~", {key(-0x56)}},
    {"Shift+F4 rxvt", "\x1b[26~", {key(-0x57)}},
    {"Shift+F5 rxvt", "\x1b[28~", {key(-0x58)}},
    {"Shift+F6 rxvt", "\x1b[29~", {key(-0x59)}},
    {"Shift+F7 rxvt", "\x1b[31~", {key(-0x5A)}},
    {"Shift+F10 rxvt", "\x1b[34~", {key(-0x5D)}},
    {"Shift+F11 rxvt", "\x1b[23$", {key(-0x87)}},
    {"Shift+F12 rxvt", "\x1b[24$", {key(-0x88)}},
    {"Ctrl+F1 rxvt", "\x1b[11^", {key(-0x5E)}},
    {"Ctrl+F5 rxvt", "\x1b[15^", {key(-0x62)}},
    {"Ctrl+F10 rxvt", "\x1b[21^", {key(-0x67)}},
    {"Ctrl+F11 rxvt", "\x1b[23^", {key(-0x89)}},
    {"Ctrl+F12 rxvt", "\x1b[24^", {key(-0x8A)}},
    {"Ctrl+Shift+F3 rxvt is Ctrl+F3", "\x1b[25^", {key(-0x60)}},
    {"Ctrl+Shift+F12 rxvt is Ctrl+F12", "\x1b[24@", {key(-0x8A)}},
    {"unknown number with rxvt's Shift", "\x1b[99$x", {key('x')}},
    // Cursor and editing keys.
    {"Up", "\x1b[A", {key(-72)}},
    {"Down application mode", "\x1bOB", {key(-80)}},
    {"Right", "\x1b[C", {key(-77)}},
    {"Left", "\x1b[D", {key(-75)}},
    {"Home xterm", "\x1b[H", {key(-71)}},
    {"Home screen", "\x1b[1~", {key(-71)}},
    {"Home rxvt", "\x1b[7~", {key(-71)}},
    {"End xterm", "\x1b[F", {key(-79)}},
    {"End application mode", "\x1bOF", {key(-79)}},
    {"End screen", "\x1b[4~", {key(-79)}},
    {"End rxvt", "\x1b[8~", {key(-79)}},
    {"PgUp", "\x1b[5~", {key(-73)}},
    {"PgDn", "\x1b[6~", {key(-81)}},
    {"Ins", "\x1b[2~", {key(-82)}},
    {"Del", "\x1b[3~", {key(-83)}},
    {"Ctrl+Left", "\x1b[1;5D", {key(-115)}},
    {"Ctrl+Right", "\x1b[1;5C", {key(-116)}},
    {"Ctrl+End", "\x1b[1;5F", {key(-117)}},
    {"Ctrl+PgDn", "\x1b[6;5~", {key(-118)}},
    {"Ctrl+Home", "\x1b[1;5H", {key(-119)}},
    {"Ctrl+PgUp", "\x1b[5;5~", {key(-132)}},
    {"Shift+Up is Up", "\x1b[1;2A", {key(-72)}},
    // rxvt's editing keys with Shift, Ctrl and both; the key after them is a key of its own.
    {"Shift+Ins rxvt", "\x1b[2$", {key(-0x52)}},
    {"Shift+Del rxvt", "\x1b[3$", {key(-0x53)}},
    {"Shift+Home rxvt", "\x1b[7$", {key(-0x47)}},
    {"Shift+End rxvt", "\x1b[8$", {key(-0x4F)}},
    {"Shift+Del rxvt before a key", "\x1b[3$a", {key(-0x53), key('a')}},
    {"Shift+Ins rxvt before a sequence", "\x1b[2$\x1b[A", {key(-0x52), key(-72)}},
    {"Ctrl+Ins rxvt", "\x1b[2^", {key(-0x92)}},
    {"Ctrl+Del rxvt", "\x1b[3^", {key(-0x93)}},
    {"Ctrl+Home rxvt", "\x1b[7^", {key(-0x77)}},
    {"Ctrl+End rxvt", "\x1b[8^", {key(-0x75)}},
    {"Ctrl+PgUp rxvt", "\x1b[5^", {key(-0x84)}},
    {"Ctrl+Shift+PgDn rxvt", "\x1b[6@", {key(-0x76)}},
    {"Shift+Up rxvt", "\x1b[a", {key(-72)}},
    {"Shift+Left rxvt", "\x1b[d", {key(-75)}},
    {"a report with $ after its parameters", "\x1b[4;1$yq", {key('q')}},
    {"Shift+Tab", "\x1b[Z", {key(-15)}},
    // Alt as an Esc prefix.
    {"Alt+Q", "\x1bq", {key(-16)}},
    {"Alt+P", "\x1bp", {key(-25)}},
    {"Alt+A",
     "\x1b"
     "a",
     {key(-30)}},
    {"Alt+L", "\x1bl", {key(-38)}},
    {"Alt+Z", "\x1bz", {key(-44)}},
    {"Alt+M", "\x1bm", {key(-50)}},
    {"Alt+Shift+A",
     "\x1b"
     "A",
     {key(-30)}},
    {"Alt+1",
     "\x1b"
     "1",
     {key(-120)}},
    {"Alt+9",
     "\x1b"
     "9",
     {key(-128)}},
    {"Alt+0",
     "\x1b"
     "0",
     {key(-129)}},
    {"Alt+-", "\x1b-", {key(-130)}},
    {"Alt+=", "\x1b=", {key(-131)}},
    {"Esc before a key Alt ignores", "\x1b;", {key(27), key(';')}},
    // Alt as an Esc prefix on a key that sends a sequence (rxvt, xterm's metaSendsEscape).
    {"Alt+Up", "\x1b\x1b[A", {key(-0x98)}},
    {"Alt+Up application mode", "\x1b\x1bOA", {key(-0x98)}},
    {"Alt+Right", "\x1b\x1b[C", {key(-0x9D)}},
    {"Alt+Home rxvt", "\x1b\x1b[7~", {key(-0x97)}},
    {"Alt+Del", "\x1b\x1b[3~", {key(-0xA3)}},
    {"Alt+PgDn", "\x1b\x1b[6~", {key(-0xA1)}},
    {"Alt+F1 application mode", "\x1b\x1bOP", {key(-0x68)}},
    {"Alt+F1 Linux console", "\x1b\x1b[[A", {key(-0x68)}},
    {"Alt+F3 rxvt", "\x1b\x1b[13~", {key(-0x6A)}},
    {"Alt+F10", "\x1b\x1b[21~", {key(-0x71)}},
    {"Alt+F11", "\x1b\x1b[23~", {key(-0x8B)}},
    {"Alt+F12", "\x1b\x1b[24~", {key(-0x8C)}},
    {"Alt+Shift+F3 rxvt is Alt+F3", "\x1b\x1b[25~", {key(-0x6A)}},
    {"Alt+Ctrl+F2 rxvt is Alt+F2", "\x1b\x1b[12^", {key(-0x69)}},
    {"Alt+Shift+Ins rxvt", "\x1b\x1b[2$", {key(-0xA2)}},
    {"Alt+Ctrl+Up rxvt is Alt+Up", "\x1b\x1bOa", {key(-0x98)}},
    {"Alt+Shift+Tab is Shift+Tab", "\x1b\x1b[Z", {key(-15)}},
    {"Alt+Ctrl+A kitty form", "\x1b\x1b[97;5u", {key(-30)}},
    {"Alt and a key unknown", "\x1b\x1b[99zq", {key('q')}},
    {"Esc before a mouse report", "\x1b\x1b[<0;10;5M", {key(27), press(Button::Left, 9, 4)}},
    {"Esc before an old mouse report", "\x1b\x1b[M !!", {key(27), press(Button::Left, 0, 0)}, kX10},
    {"Esc before a focus report", "\x1b\x1b[O", {key(27), event(Kind::FocusLost)}},
    {"Esc before focus gained", "\x1b\x1b[I", {key(27)}},
    {"Esc before a device attributes answer",
     "\x1b\x1b[?62c",
     {key(27), event(Kind::DeviceAttributes)}},
    {"Esc before Alt+Q", "\x1b\x1bq", {key(27), key(-16)}},
    {"Esc before Alt+O before Enter", "\x1b\x1bO\r", {key(27), key(-24), key(13)}},
    {"three Escs before Up", "\x1b\x1b\x1b[A", {key(27), key(-0x98)}},
    {"Alt+O before a mouse report", "\x1bO\x1b[<0;59;2M", {key(-24), press(Button::Left, 58, 1)}},
    {"Alt+O before Enter", "\x1bO\r", {key(-24), key(13)}},
    {"Alt+O before a space", "\x1bO ", {key(-24), key(' ')}},
    {"Ctrl+Up rxvt", "\x1bOa", {key(-0x8D)}},
    {"Ctrl+Left rxvt", "\x1bOd", {key(-0x73)}},
    // xterm's modifyOtherKeys.
    {"Ctrl+Enter modifyOtherKeys", "\x1b[27;5;13~", {key(10)}},
    {"Ctrl+Backspace modifyOtherKeys", "\x1b[27;5;127~", {key(127)}},
    {"Ctrl+C modifyOtherKeys", "\x1b[27;5;99~", {key(3)}},
    {"Alt+X modifyOtherKeys", "\x1b[27;3;120~", {key(-45)}},
    {"Shift+Tab modifyOtherKeys", "\x1b[27;2;9~", {key(-15)}},
    // The kitty keyboard protocol.
    {"Esc kitty", "\x1b[27u", {key(27)}},
    {"Enter kitty", "\x1b[13u", {key(13)}},
    {"Ctrl+Enter kitty", "\x1b[13;5u", {key(10)}},
    {"Ctrl+Backspace kitty", "\x1b[127;5u", {key(127)}},
    {"Backspace kitty", "\x1b[127u", {key(8)}},
    {"Alt+Backspace kitty", "\x1b[127;3u", {key(-0x0E)}},
    {"Ctrl+Alt+Backspace kitty", "\x1b[127;7u", {key(-0x0E)}},
    {"Shift+Tab kitty", "\x1b[9;2u", {key(-15)}},
    {"Ctrl+A kitty", "\x1b[97;5u", {key(1)}},
    {"Ctrl+Shift+A kitty", "\x1b[97;6u", {key(1)}},
    {"Alt+A kitty", "\x1b[97;3u", {key(-30)}},
    {"Alt+A kitty with sub-fields", "\x1b[97:65;3:1u", {key(-30)}},
    {"Ctrl+6 kitty", "\x1b[54;5u", {key(30)}},
    {"F3 kitty", "\x1b[13~", {key(-61)}},
    {"Ctrl+F3 kitty", "\x1b[13;5~", {key(-96)}},
    {"F1 kitty", "\x1b[P", {key(-59)}, kKitty},
    {"Shift+F1 kitty", "\x1b[1;2P", {key(-84)}, kKitty},
    {"Ctrl+Del kitty", "\x1b[3;5~", {key(-0x93)}, kKitty},
    {"caps lock does not count", "\x1b[97;69u", {key(1)}},
    {"kitty key the PC lacks", "\x1b[57399u", {}},
    // Mouse in SGR form.
    {"hover", "\x1b[<35;10;5M", {move(9, 4)}},
    {"left press", "\x1b[<0;10;5M", {press(Button::Left, 9, 4)}},
    {"left release", "\x1b[<0;10;5m", {release(Button::Left, 9, 4)}},
    {"right press", "\x1b[<2;1;1M", {press(Button::Right, 0, 0)}},
    {"right release", "\x1b[<2;80;25m", {release(Button::Right, 79, 24)}},
    {"release beyond the top left", "\x1b[<0;0;0m", {release(Button::Left, 0, 0)}},
    {"release beyond the left", "\x1b[<2;0;7m", {release(Button::Right, 0, 6)}},
    {"drag", "\x1b[<32;3;4M", {move(2, 3)}},
    {"Ctrl+click", "\x1b[<16;3;4M", {press(Button::Left, 2, 3)}},
    {"Shift+click", "\x1b[<4;3;4M", {press(Button::Left, 2, 3)}},
    {"middle press", "\x1b[<1;3;4M", {press(Button::Middle, 2, 3)}},
    {"middle release", "\x1b[<1;3;4m", {release(Button::Middle, 2, 3)}},
    {"middle drag", "\x1b[<33;3;4M", {move(2, 3)}},
    {"wheel ignored", "\x1b[<64;3;4M\x1b[<65;3;4M", {}},
    {"press and release in one read",
     "\x1b[<0;10;5M\x1b[<0;10;5m",
     {press(Button::Left, 9, 4), release(Button::Left, 9, 4)}},
    {"both buttons held",
     "\x1b[<0;7;2M\x1b[<2;7;2M",
     {press(Button::Left, 6, 1), press(Button::Right, 6, 1)}},
    // Mouse in the old X10 form, where it was asked for.
    {"X10 press", "\x1b[M !!", {press(Button::Left, 0, 0)}, kX10},
    {"X10 release", "\x1b[M#*%", {{Kind::MouseReleaseAll, 0, 9, 4}}, kX10},
    {"X10 motion", "\x1b[MC*%", {move(9, 4)}, kX10},
    {"X10 middle press", "\x1b[M!*%", {press(Button::Middle, 9, 4)}, kX10},
    // st's editing keys where no keypad mode was asked for: ECMA-48's editing functions.
    {"Ins st", "\x1b[4h", {key(-0x52)}},
    {"Shift+Ins st", "\x1b[4l", {key(-0x52)}},
    {"Ctrl+Ins st", "\x1b[L", {key(-0x92)}},
    {"Del st", "\x1b[P", {key(-0x53)}},
    {"Shift+Del st", "\x1b[2K", {key(-0x53)}},
    {"Ctrl+Del st", "\x1b[M", {key(-0x93)}},
    {"Home st", "\x1b[H", {key(-0x47)}},
    {"Shift+Home st", "\x1b[2J", {key(-0x47)}},
    {"Ctrl+End st", "\x1b[J", {key(-0x75)}},
    {"Shift+End st", "\x1b[K", {key(-0x4F)}},
    {"Alt+Del st", "\x1b\x1b[P", {key(-0xA3)}},
    {"Alt+Ctrl+Del st is Alt+Del", "\x1b\x1b[M", {key(-0xA3)}},
    {"Ctrl+Del st keeps the bytes after it",
     "\x1b[M.\x1b[1;2A",
     {key(-0x93), key('.'), key(-0x48)}},
    {"Ctrl+Del st before letters", "\x1b[M !!", {key(-0x93), key(' '), key('!'), key('!')}},
    {"other editing functions dropped", "\x1b[3J\x1b[1K\x1b[2Lx", {key('x')}},
    {"other modes dropped", "\x1b[20h\x1b[4;20hx", {key('x')}},
    // The terminal's own reports.
    {"focus lost", "\x1b[O", {event(Kind::FocusLost)}},
    {"focus gained ignored", "\x1b[I", {}},
    {"kitty protocol answer", "\x1b[?1u", {event(Kind::KittyKeyboard)}},
    {"device attributes", "\x1b[?62;22c", {event(Kind::DeviceAttributes)}},
    {"cursor shape answer", "\x1bP1$r2 q\x1b\\", {{Kind::CursorShape, 2}}},
    {"cursor shape answer, old xterm's validity", "\x1bP0$r4 q\x1b\\", {{Kind::CursorShape, 4}}},
    {"cursor shape answer then a key", "\x1bP1$r5 q\x1b\\x", {{Kind::CursorShape, 5}, key('x')}},
    {"refused request answer", "\x1bP0$r\x1b\\", {}},
    {"other setting answer", "\x1bP1$r0m\x1b\\", {}},
    {"device control string broken off", "\x1bP1$r2\x1b[A", {key(-72)}},
    {"Alt+Shift+P before a key", "\x1bPa", {key(-25), key('a')}},
    {"unknown sequence dropped", "\x1b[99zq", {key('q')}},
    {"overlong sequence dropped whole", "\x1b[" + std::string(100, '1') + "~q", {key('q')}},
    {"overlong sequence ends at an Esc", "\x1b[" + std::string(100, '1') + "\x1b[A", {key(-72)}},
};

TEST(TermDecoder, DecodesWhatTerminalsSend) {
  for (const Case& c : kCases) {
    // The first false says that the Esc timeout has not passed, the second that no sequence from
    // an earlier read is still being thrown away.
    const auto r = decodeInput(c.bytes, false, false, c.dialect);
    EXPECT_EQ(show(r.events), show(c.events)) << c.what << ": " << printable(c.bytes);
    // Dropped input must count as consumed as well. Bytes left over would stay in front of the
    // next read and be decoded again with it.
    EXPECT_EQ(r.consumed, c.bytes.size()) << c.what << ": " << printable(c.bytes);
  }
}

// Each case again, split at every byte into two reads: the first part waits for the rest.
TEST(TermDecoder, JoinsSequencesSplitAcrossReads) {
  for (const Case& c : kCases) {
    // Both parts hold at least one byte, so rows of a single byte have nothing to split and are
    // passed over.
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      std::string pending = c.bytes.substr(0, split);
      // The timeout flag stays false, so in ESC [ A cut after its first byte the Esc has to wait
      // and must not come out as the Esc key.
      auto first = decodeInput(pending, false, false, c.dialect);
      // Events the first part completes come out at once and stay in front: "ab\rc" cut after two
      // bytes gives a and b here, Enter and c from the second call.
      std::vector<InputEvent> events = first.events;
      // Only the used bytes go. What the decoder left is put before the rest of the input, which
      // is how a caller has to keep its buffer between reads.
      pending.erase(0, first.consumed);
      pending += c.bytes.substr(split);
      // The discarding flag has to travel from one call to the next. If the first call already
      // swallowed the start of an overlong sequence, the remaining digits look like typed text,
      // and only this flag tells the decoder to go on dropping them.
      const auto second = decodeInput(pending, false, first.discarding, c.dialect);
      events.insert(events.end(), second.events.begin(), second.events.end());
      EXPECT_EQ(show(events), show(c.events))
          << c.what << ": " << printable(c.bytes) << " split at " << split;
      // Measured against the joined buffer, so it covers the bytes the first call left behind as
      // well as the new ones.
      EXPECT_EQ(second.consumed, pending.size()) << c.what << " split at " << split;
    }
  }
}

// Alt+Backspace's code is the same with Shift; the sequences that tell Shift say it beside.
TEST(TermDecoder, ShiftGoesBesideACodeThatDoesNotTellIt) {
  // A struct of its own with plain values, since the table's comparison does not see the shift
  // flag.
  struct ShiftCase {
    const char* bytes;
    int key;
    bool shift;
  };
  // The parameter is 1 plus the modifiers: 4 is Shift and Alt, so shift is expected; 3 is Alt
  // alone. Esc DEL has no parameter, so Shift cannot be known and the flag stays false. In the
  // last case 122 is 'z' and 6 is Shift and Ctrl: the key is 26, the same as for Ctrl+Z, and only
  // the flag tells the two apart.
  for (const ShiftCase& c :
       {ShiftCase{"\x1b[127;4u", -0x0E, true}, ShiftCase{"\x1b[27;4;127~", -0x0E, true},
        ShiftCase{"\x1b[127;3u", -0x0E, false}, ShiftCase{"\x1b\x7f", -0x0E, false},
        ShiftCase{"\x1b[122;6u", 26, true}}) {
    const auto r = decodeInput(c.bytes, false);
    // An assertion that stops the test, because the next lines read events[0], which an empty list
    // does not have.
    ASSERT_EQ(r.events.size(), 1u) << printable(c.bytes);
    EXPECT_EQ(r.events[0].key, c.key) << printable(c.bytes);
    EXPECT_EQ(r.events[0].shift, c.shift) << printable(c.bytes);
  }
}

// A single Esc byte is either the Esc key or the start of a sequence whose rest has not arrived.
// Nothing in the byte tells which, so the caller has to let time decide.
TEST(TermDecoder, EscAloneWaitsForTheTimeout) {
  const auto waiting = decodeInput("\x1b", false);
  EXPECT_TRUE(waiting.events.empty());
  // Nothing is consumed, so the caller keeps the byte and a following [ can still join it.
  EXPECT_EQ(waiting.consumed, 0u);
  EXPECT_TRUE(waiting.escPending);

  // The same byte is handed in again, now with the timeout flag set, and becomes the Esc key.
  const auto timedOut = decodeInput("\x1b", true);
  EXPECT_EQ(show(timedOut.events), show({key(27)}));
  EXPECT_EQ(timedOut.consumed, 1u);
  EXPECT_FALSE(timedOut.escPending);
}

TEST(TermDecoder, TextBeforeAPendingEscComesOutAtOnce) {
  const auto r = decodeInput("ab\x1b", false);
  EXPECT_EQ(show(r.events), show({key('a'), key('b')}));
  // Two of the three bytes are used; the Esc stays in the buffer for the next call.
  EXPECT_EQ(r.consumed, 2u);
  EXPECT_TRUE(r.escPending);
}

TEST(TermDecoder, EscOAfterTheTimeoutIsAltO) {
  // ESC O is how application mode keys begin, ESC O P being F1, so these two bytes have to wait
  // just as a single Esc does.
  EXPECT_TRUE(decodeInput("\x1bO", false).escPending);
  EXPECT_EQ(show(decodeInput("\x1bO", true).events), show({key(-24)}));
}

// ESC P may begin the terminal's answer; alone it is Alt+P (Alt+Shift+P).
TEST(TermDecoder, EscPAfterTheTimeoutIsAltP) {
  // The answer in question is a device control string, such as the cursor shape answer ESC P 1 $ r
  // 2 space q.
  EXPECT_TRUE(decodeInput("\x1bP", false).escPending);
  EXPECT_EQ(show(decodeInput("\x1bP", true).events), show({key(-25)}));
}

// Two Escs may be Alt with a sequence still arriving; alone they are Esc twice.
TEST(TermDecoder, TwoEscsWaitForTheTimeout) {
  // Neither Esc may come out early: if [ A follows, both belong to one key, Alt+Up.
  const auto waiting = decodeInput("\x1b\x1b", false);
  EXPECT_TRUE(waiting.events.empty());
  EXPECT_TRUE(waiting.escPending);
  EXPECT_EQ(show(decodeInput("\x1b\x1b", true).events), show({key(27), key(27)}));
  EXPECT_TRUE(decodeInput("\x1b\x1bO", false).escPending);
  // The second Esc goes with the O and only the first stands alone, so the result is Esc and
  // Alt+O, not Esc twice and a letter.
  EXPECT_EQ(show(decodeInput("\x1b\x1bO", true).events), show({key(27), key(-24)}));
}

// Once ESC [ has come, the rest of a sequence is on its way: never text.
TEST(TermDecoder, UnfinishedSequenceNeverTimesOutIntoText) {
  // The old mouse form is switched on for the sake of "\x1b[M !", which is then a report lacking
  // its last byte. By default those bytes would be complete: Ctrl+Del, a space and '!'.
  for (const std::string bytes :
       {"\x1b[", "\x1b[<0;10", "\x1b[1;5", "\x1b[M !", "\x1b\x1b[", "\x1b\x1b[1", "\x1bP1$r2 q"}) {
    // The timeout flag is true here, unlike in the tests on split reads, and must still release
    // nothing.
    const auto r = decodeInput(bytes, true, false, kX10);
    EXPECT_TRUE(r.events.empty()) << printable(bytes);
    EXPECT_EQ(r.consumed, 0u) << printable(bytes);
    // False although bytes are waiting: the flag stands only for input that a timeout would
    // settle, and time settles nothing here.
    EXPECT_FALSE(r.escPending) << printable(bytes);
  }
}

// 0xc3 opens a two-byte character, as in 0xc3 0xa9 for e acute. The x before it comes out at once,
// and the lead byte is kept, without asking for the Esc timeout.
TEST(TermDecoder, UnfinishedUtf8WaitsForItsLastByte) {
  const auto r = decodeInput("x\xc3", false);
  EXPECT_EQ(show(r.events), show({key('x')}));
  EXPECT_EQ(r.consumed, 1u);
  EXPECT_FALSE(r.escPending);
}

}  // namespace
