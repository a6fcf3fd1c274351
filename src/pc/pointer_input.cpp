/*
 * Turns a host's absolute pointer reports into the changes the mouse driver has not heard of yet.
 * move and button compare each report with the stored cell and held bits, then store what they
 * pass on. A press that ends a pause is kept back here together with its release.
 */
#include "pc/pointer_input.h"

namespace pc {

namespace {

constexpr Button kButtons[] = {Button::Left, Button::Right, Button::Middle};

unsigned bitOf(Button b) {
  return static_cast<unsigned>(b);
}

}  // namespace

bool PointerInput::move(MouseDriver& mouse, int col, int row) {
  if (!isNewCell(col, row)) return false;
  // Where the pointer was before the first report is unknown: it came onto the screen from
  // anywhere, which is no motion.
  if (col_ < 0)
    mouse.hostJump(col, row);
  else
    mouse.hostMove(col, row);
  col_ = col;
  row_ = row;
  return true;
}

bool PointerInput::button(MouseDriver& mouse, Button b, bool down, int col, int row) {
  const unsigned bit = bitOf(b);
  const bool held = (held_ & bit) != 0;
  if (pausing_ && down && !held) {
    ignored_ |= bit;
    pauseEnded_ = true;
    return false;
  }
  // Tested before the comparison below, where this release of a button not held would count as
  // motion.
  if (!down && (ignored_ & bit) != 0) {
    ignored_ &= ~bit;
    return false;
  }
  // A repeated report of the same button state can bring only a new cell.
  if (held == down) return move(mouse, col, row);
  held_ ^= bit;
  col_ = col;
  row_ = row;
  mouse.hostButtonAt(b, down, col, row);
  return true;
}

void PointerInput::releaseHeld(MouseDriver& mouse) {
  ignored_ = 0;
  for (Button b : kButtons)
    if (held_ & bitOf(b)) {
      held_ &= ~bitOf(b);
      mouse.hostButton(b, false);
    }
}

void PointerInput::beginPause() {
  pausing_ = true;
  pauseEnded_ = false;
}

void PointerInput::keyTyped() {
  if (pausing_) pauseEnded_ = true;
}

}  // namespace pc
