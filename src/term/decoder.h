// Terminal input as the PC sees it: bytes from the terminal decoded into DOS key codes and
// mouse reports. Pure: the caller keeps the bytes of an unfinished sequence and hands them
// in again with the next read.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "pc/mouse.h"

namespace term {

struct InputEvent {
  enum class Kind : unsigned char {
    Key,               // `key`: a DOS code, extended keys negated (-72 Up)
    MouseMove,         // the device is over cell (col, row), 0-based
    MousePress,        // `button` went down over (col, row)
    MouseRelease,      // `button` went up over (col, row)
    MouseReleaseAll,   // a release that does not say which button (the old X10 form)
    FocusLost,         // the terminal lost focus: buttons held now will not report their release
    KittyKeyboard,     // the terminal answered the query of the kitty keyboard protocol
    DeviceAttributes,  // the terminal answered the device-attributes query
    CursorShape        // the terminal told its cursor's shape: `key` is its DECSCUSR number
  };
  Kind kind = Kind::Key;
  int key = 0;
  int col = 0, row = 0;
  pc::Button button = pc::Button::Left;
  // A key's sequence said that Shift was held (the code need not tell it: Alt+Backspace).
  bool shift = false;
  bool operator==(const InputEvent&) const = default;
};

// What the terminal was asked for, which decides what some of its bytes mean.
struct InputDialect {
  // The terminal took the kitty keyboard protocol: CSI P is its F1, not st's Del.
  bool kittyKeyboard = false;
  // The old mouse reports (CSI M and three bytes) were asked for. Otherwise CSI M is st's
  // Ctrl+Del, and the bytes after it are keys.
  bool x10Mouse = false;
};

// Where a decode stopped.
struct DecodeEnd {
  size_t consumed = 0;      // the bytes from here on begin a sequence still incomplete
  bool escPending = false;  // that rest is an Esc whose meaning a timeout decides
  bool discarding = false;  // all was consumed amid an overlong sequence: skip its rest next
};

// `escTimedOut`: nothing has followed a pending Esc for the timeout, so it stands alone
// (Esc itself, or Alt+O for the two bytes Esc O). `discarding`: the last result's, so that
// the rest of an overlong sequence is skipped and not typed.
// Appends the events to `events`, never more than one a byte: a caller that keeps the vector
// from read to read with room for a read's bytes decodes without allocating.
DecodeEnd decodeInput(std::string_view bytes, bool escTimedOut, bool discarding,
                      std::vector<InputEvent>& events, InputDialect dialect = {});

struct DecodeResult : DecodeEnd {
  std::vector<InputEvent> events;
};

// The same with a vector of its own, for callers that decode seldom.
DecodeResult decodeInput(std::string_view bytes, bool escTimedOut, bool discarding = false,
                         InputDialect dialect = {});

}  // namespace term
