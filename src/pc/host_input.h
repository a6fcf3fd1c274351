// The input glue both hosts share: what a host has made of its own events handed to the
// machine a batch at a time, the keys a paste brings faster than the keyboard takes them,
// the bell for a key or a press that finds no room, and the pause that a key or a press
// ends. A host translates only its own events (terminal bytes, page events) into these.
#pragma once

#include <cstdint>

#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/pointer_input.h"

namespace pc {

class Machine;

// One thing the user did, as the host has translated it.
struct HostEvent {
  enum class Kind : uint8_t {
    Key,         // `key` typed: a DOS key code as Keyboard::type takes it
    Move,        // the pointer is over (col, row)
    Press,       // `button` went down over (col, row)
    Release,     // `button` went up over (col, row)
    ReleaseAll,  // over (col, row), every button up: a report that does not say which
    LetGo        // the host lost the pointer: buttons held will not come up, and it comes
                 // back from anywhere
  };
  Kind kind = Kind::Key;
  int key = 0;
  int col = 0, row = 0;
  Button button = Button::Left;
  bool shift = false;  // with `key`: Shift was held (the BIOS's shift flags)
};

// What a pause needs of the host it waits in.
class PausingHost {
 public:
  virtual ~PausingHost() = default;
  // Milliseconds from some fixed point.
  virtual int64_t clockMilliseconds() = 0;
  // Shows the machine's screen as it stands.
  virtual void present(Machine& machine) = 0;
  // Waits until input comes or `milliseconds` pass, then hands the machine what came
  // (through this HostInput's begin, take and end).
  virtual void waitForInput(Machine& machine, int milliseconds) = 0;
};

class HostInput {
 public:
  // A batch: begin, each event taken in the order it came, end. With `feedHeldKeys` false,
  // keys held back from a paste wait (the host hides the machine).
  void begin(Machine& machine, bool feedHeldKeys = true);
  void take(Machine& machine, const HostEvent& e);
  // Sounds the bell once for the keys and presses that found no room. True when the machine
  // got anything of the batch.
  bool end(Machine& machine);

  // Every held button let go and the pointer's cell forgotten, as after LetGo; outside a
  // batch too (the host was stopped, or hid the machine).
  void letGo(Machine& machine);
  // Whether a report at (col, row) would move the pointer.
  bool isNewCell(int col, int row) const { return pointer_.isNewCell(col, row); }
  // Keys of a paste wait for room: the host should look again soon.
  bool holdsKeys() const { return !heldKeys_.empty(); }

  // A pause of about `milliseconds` with the screen shown, ended early by a key, which the
  // machine gets, or a button press, which it never gets.
  void pause(Machine& machine, int milliseconds, PausingHost& host);

 private:
  void deliverMove(Machine& machine);

  PointerInput pointer_;  // the pointer as the host last reported it
  KeyHold heldKeys_;      // what a paste brings faster than the keyboard takes it
  // A move waits for the next event: a flood of motion needs only its last cell before the
  // next button change, which carries its own.
  bool movePending_ = false;
  int moveCol_ = 0, moveRow_ = 0;
  // The batch's bookkeeping.
  bool delivered_ = false;
  bool keysDropped_ = false;
  unsigned heldBefore_ = 0;
  uint64_t arrivalsBefore_ = 0;
  uint64_t pressesDroppedBefore_ = 0;
};

}  // namespace pc
