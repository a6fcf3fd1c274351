// What the browser host needs from the page it runs in: frames shown, the bell, input
// events, a clock and a way to wait for either.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace web {

// One thing the user did in the page, in the order it happened.
struct PageEvent {
  enum class Kind : uint8_t {
    Key,      // a key went down: `code`, `key` and `modifiers` as KeyboardEvent has them
    Text,     // one character of pasted text in `key` (UTF-8)
    Move,     // the pointer is over cell (col, row)
    Press,    // `button` went down over (col, row)
    Release,  // `button` went up over (col, row)
    Blur      // the page lost the keyboard and the pointer: buttons held will not come up
  };
  Kind kind = Kind::Key;
  std::string code, key;
  unsigned modifiers = 0;
  int col = 0, row = 0;
  pc::Button button = pc::Button::Left;
};

class Page {
 public:
  virtual ~Page() = default;
  // Shows `frame`; the page redraws only the cells that changed.
  virtual void show(const pc::Frame& frame) = 0;
  virtual void bell() = 0;
  // The page's title (UTF-8): the file's name, and " *" at the end while it is unsaved.
  virtual void title(const std::string& text) = 0;
  // The events that have come, without waiting.
  virtual std::vector<PageEvent> take() = 0;
  // Waits until an event comes or `milliseconds` pass (-1: no limit), then takes the events.
  virtual std::vector<PageEvent> wait(int milliseconds) = 0;
  // Milliseconds from some fixed point.
  virtual int64_t now() = 0;
  // Whether the program reads keys now (an entry box, the key recorder): then every key is
  // the PC's; otherwise the page leaves the browser its own keys (Tab, reload, zoom).
  virtual void readingKeys(bool reading) = 0;
};

}  // namespace web
