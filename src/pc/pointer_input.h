// What a host keeps of the user's pointer so that the mouse driver hears of each change
// once: the cell of the last report, the buttons it was told are held, and the presses that
// ended a pause, whose release it never hears of. Both hosts report an absolute cell with
// every button change.
#pragma once

#include "pc/mouse.h"

namespace pc {

class PointerInput {
 public:
  // The pointer is over (col, row). Only a real change of cell moves it: after the program
  // has placed the pointer, it stays where it was put until the mouse moves or a button is
  // pressed. True when the driver got the motion.
  bool move(MouseDriver& mouse, int col, int row);
  // A button went down or up at (col, row); the driver acts on it there. During a pause a
  // press of a button not held only ends the pause: neither it nor its release reaches the
  // driver. True when the driver got the change.
  bool button(MouseDriver& mouse, Button b, bool down, int col, int row);
  // Every held button let go, as when the host loses the pointer; presses that ended a
  // pause are forgotten with them.
  void releaseHeld(MouseDriver& mouse);
  // The next report is where the pointer stands, not how far it moved.
  void forgetCell() { col_ = row_ = -1; }
  bool isNewCell(int col, int row) const { return col != col_ || row != row_; }
  // The buttons held as the driver was told (Button bits).
  unsigned heldButtons() const { return held_; }

  // While a pause lasts, a key typed or a button pressed ends it.
  void beginPause();
  void endPause() { pausing_ = false; }
  bool pauseEnded() const { return pauseEnded_; }
  // A key ends a pause and stays typed for whatever reads next, as on the PC, whose pause
  // did not read the keyboard: the host still gives the key to the machine.
  void keyTyped();

 private:
  int col_ = -1, row_ = -1;  // where the host last reported the pointer; none at first
  unsigned held_ = 0;        // as the driver was told
  unsigned ignored_ = 0;     // pressed to end a pause: their release is not passed on
  bool pausing_ = false;
  bool pauseEnded_ = false;
};

}  // namespace pc
