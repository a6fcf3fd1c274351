#include "pc/mouse.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

namespace {

int16_t asSigned(uint16_t v) {
  return static_cast<int16_t>(v);
}

size_t buttonIndex(Button b) {
  return b == Button::Left ? 0 : b == Button::Right ? 1 : 2;
}

}  // namespace

void MouseDriver::hostMove(int col, int row) {
  queueMotion(col, row, false);
}

void MouseDriver::hostJump(int col, int row) {
  queueMotion(col, row, true);
}

bool MouseDriver::hostButton(Button button, bool down) {
  return queueButton(button, down, 0, 0, false);
}

bool MouseDriver::hostButtonAt(Button button, bool down, int col, int row) {
  return queueButton(button, down, col, row, true);
}

void MouseDriver::queue(const Event& e) {
  events_[(firstEvent_ + eventCount_) % kQueueRoom] = e;
  ++eventCount_;
}

// Motion joins the motion queued last, if nothing came between: the polls would have seen
// it all at once anyway, and the mickeys add up the same.
void MouseDriver::queueMotion(int col, int row, bool jump) {
  lastCol_ = col;
  lastRow_ = row;
  if (eventCount_ > 0 && lastQueued().kind == Event::Move) {
    Event& run = lastQueued();
    if (!jump) {
      run.motion.addX = static_cast<uint16_t>(run.motion.addX + (col - run.col) * kMickeysPerCell);
      run.motion.addY = static_cast<uint16_t>(run.motion.addY + (row - run.row) * kMickeysPerCell);
    }
    run.col = col;
    run.row = row;
    return;
  }
  Event e;
  e.col = col;
  e.row = row;
  e.motion = {col, row, jump};
  queue(e);
}

// Only changes are queued, so that the queue holds at most the presses it takes, a release
// for each and for each button down, and a motion between them.
bool MouseDriver::queueButton(Button button, bool down, int col, int row, bool atCell) {
  const auto bit = static_cast<uint16_t>(button);
  const bool dropped = (droppedButtons_ & bit) != 0;
  const bool held = (queuedButtons_ & bit) != 0 || dropped;
  if (down == held) {
    // No change: a release of a button not down still says where the device is.
    if (!down && atCell && (col != lastCol_ || row != lastRow_)) queueMotion(col, row, false);
    return true;
  }
  count(down ? presses_ : releases_, button, col, row, atCell);
  if (atCell) {
    lastCol_ = col;
    lastRow_ = row;
  }
  // A change dropped is no motion dropped: the pointer still goes where the device went, as
  // the change would have taken it.
  if (dropped) {
    droppedButtons_ &= ~bit;
    if (atCell) queueMotion(col, row, false);
    return true;
  }
  if (down && pressesQueued_ >= kMousePressQueue) {
    droppedButtons_ |= bit;
    ++pressesDropped_;
    if (atCell) queueMotion(col, row, true);
    return false;
  }
  queuedButtons_ ^= bit;
  if (down) ++pressesQueued_;
  Event e;
  e.kind = down ? Event::Press : Event::Release;
  e.col = col;
  e.row = row;
  e.button = button;
  e.atCell = atCell;
  queue(e);
  return true;
}

// As the PC's driver counts them when the device reports them, where the pointer is then.
void MouseDriver::count(std::array<ButtonCount, 3>& counts, Button button, int col, int row,
                        bool atCell) {
  ButtonCount& c = counts[buttonIndex(button)];
  if (c.count < UINT16_MAX) ++c.count;
  if (!atCell && lastCol_ >= 0) {
    col = lastCol_;
    row = lastRow_;
  }
  const bool known = atCell || lastCol_ >= 0;
  const int x = known ? col * kPixelsPerCell : x_, y = known ? row * kPixelsPerCell : y_;
  c.x = static_cast<uint16_t>(std::clamp(x, minX_, std::max(minX_, maxX_)));
  c.y = static_cast<uint16_t>(std::clamp(y, minY_, std::max(minY_, maxY_)));
}

// Functions 5 and 6: BX names the button (0 left, 1 right, 2 middle); the count goes back to
// zero once read.
void MouseDriver::buttonInfo(Regs& r, std::array<ButtonCount, 3>& counts) {
  const uint16_t which = r.bx;
  r.ax = buttons_;
  if (which >= counts.size()) {
    r.bx = r.cx = r.dx = 0;
    return;
  }
  ButtonCount& c = counts[which];
  r.bx = c.count;
  r.cx = c.x;
  r.dx = c.y;
  c.count = 0;
}

void MouseDriver::reset() {
  visibility_ = -1;
  screenMask_ = 0x77FF;
  cursorMask_ = 0x7700;
  minX_ = 0;
  maxX_ = kColumns * kPixelsPerCell - 1;
  minY_ = 0;
  maxY_ = kRows * kPixelsPerCell - 1;
  x_ = kColumns / 2 * kPixelsPerCell;
  y_ = kRows / 2 * kPixelsPerCell;
  mickeysX_ = mickeysY_ = 0;
  readsMotion_ = false;
  pressesAnywhere_ = false;
  presses_ = releases_ = {};
  forgetAnswers();
}

void MouseDriver::int33(Machine& machine, Regs& r) {
  if (r.ax == 0) {
    installed_ = machine.host().mousePresent();
    if (!installed_) return;  // no driver: the call comes back with AX untouched
    reset();
    r.ax = 0xFFFF;
    r.bx = 3;  // three buttons: left, right and middle
    return;
  }
  if (!installed_) return;
  switch (r.ax) {
    case 1:
      if (visibility_ < 0) ++visibility_;  // extra shows are ignored
      break;
    case 2:
      --visibility_;
      break;
    case 3:
      poll(machine, r);
      break;
    // Functions 4, 7 and 8 change the answer without any input: the next poll must come back
    // at once (forgetAnswers) rather than wait, or the program would not see the pointer where
    // it put it until the user moved. As a real driver does, a range takes its ends in either
    // order and pulls the pointer into it at once. A new range also ends motion mode: the key
    // recorder is the one window that reads the motion counters after setting its range, and
    // a terminal's pointer is never confined, so only by that reading can the driver tell
    // where a right press outside the range must be swallowed (see swallowedOutsideRange).
    case 5:
      buttonInfo(r, presses_);
      break;
    case 6:
      buttonInfo(r, releases_);
      break;
    case 4:
      x_ = asSigned(r.cx);
      y_ = asSigned(r.dx);
      clampPosition();
      forgetAnswers();
      break;
    case 7:
      minX_ = std::min(asSigned(r.cx), asSigned(r.dx));
      maxX_ = std::max(asSigned(r.cx), asSigned(r.dx));
      readsMotion_ = false;
      clampPosition();
      forgetAnswers();
      break;
    case 8:
      minY_ = std::min(asSigned(r.cx), asSigned(r.dx));
      maxY_ = std::max(asSigned(r.cx), asSigned(r.dx));
      readsMotion_ = false;
      clampPosition();
      forgetAnswers();
      break;
    case 10:
      if (r.bx == 0) {  // software text cursor; the hardware one is not emulated
        screenMask_ = r.cx;
        cursorMask_ = r.dx;
      }
      break;
    case 11:
      r.cx = mickeysX_;
      r.dx = mickeysY_;
      mickeysX_ = mickeysY_ = 0;
      readsMotion_ = true;
      break;
    default:
      break;
  }
}

void MouseDriver::clampPosition() {
  x_ = std::clamp(x_, minX_, std::max(minX_, maxX_));
  y_ = std::clamp(y_, minY_, std::max(minY_, maxY_));
}

void MouseDriver::moveTo(int col, int row) {
  // Mickeys count the device's own motion, before the range pins the pointer, so that
  // relative motion goes on being reported at the edge of a small range.
  const int fromCol = deviceCol_ < 0 ? pointerCol() : deviceCol_;
  const int fromRow = deviceRow_ < 0 ? pointerRow() : deviceRow_;
  mickeysX_ = static_cast<uint16_t>(mickeysX_ + (col - fromCol) * kMickeysPerCell);
  mickeysY_ = static_cast<uint16_t>(mickeysY_ + (row - fromRow) * kMickeysPerCell);
  deviceCol_ = col;
  deviceRow_ = row;
  x_ = col * kPixelsPerCell;
  y_ = row * kPixelsPerCell;
  clampPosition();
}

// A jump to where the device was reported, as the program's own placement: the device's
// motion is counted by the moves that the host reports, never twice.
void MouseDriver::jumpTo(int col, int row) {
  deviceCol_ = col;
  deviceRow_ = row;
  x_ = col * kPixelsPerCell;
  y_ = row * kPixelsPerCell;
  clampPosition();
}

bool MouseDriver::cellInRange(int col, int row) const {
  const int x = col * kPixelsPerCell, y = row * kPixelsPerCell;
  return x + kPixelsPerCell - 1 >= minX_ && x <= maxX_ && y + kPixelsPerCell - 1 >= minY_ &&
         y <= maxY_;
}

// The right button cancels and closes boxes wherever it is pressed, except where the program
// reads relative motion (the key recorder), in which it deletes. A question takes both
// buttons from anywhere.
bool MouseDriver::swallowedOutsideRange(Button button) const {
  if (pressesAnywhere_ && button != Button::Middle) return false;
  return button == Button::Left || readsMotion_;
}

bool MouseDriver::applyButtonCell(Machine& machine, const Event& e) {
  const uint16_t bit = static_cast<uint16_t>(e.button);
  if (e.kind == Event::Release) {
    if (e.col != deviceCol_ || e.row != deviceRow_) moveTo(e.col, e.row);
    return true;
  }
  if ((swallowed_ & bit) != 0) return false;  // already down, and not seen
  if ((buttons_ & bit) != 0) return true;
  const bool inRange = cellInRange(e.col, e.row);
  jumpTo(e.col, e.row);
  if (inRange || !swallowedOutsideRange(e.button)) return true;
  swallowed_ |= bit;
  machine.host().bell(machine);
  return false;
}

void MouseDriver::applyMotion(const Event& e) {
  if (e.motion.firstIsJump)
    jumpTo(e.motion.firstCol, e.motion.firstRow);
  else
    moveTo(e.motion.firstCol, e.motion.firstRow);
  mickeysX_ = static_cast<uint16_t>(mickeysX_ + e.motion.addX);
  mickeysY_ = static_cast<uint16_t>(mickeysY_ + e.motion.addY);
  jumpTo(e.col, e.row);
}

bool MouseDriver::applyEvents(Machine& machine) {
  bool any = false;
  while (eventCount_ > 0) {
    const Event e = events_[firstEvent_];
    firstEvent_ = (firstEvent_ + 1) % kQueueRoom;
    --eventCount_;
    any = true;
    if (e.kind == Event::Move) {
      applyMotion(e);
      continue;
    }
    if (e.kind == Event::Press) --pressesQueued_;
    if (e.atCell && !applyButtonCell(machine, e)) continue;
    const uint16_t bit = static_cast<uint16_t>(e.button);
    if (e.kind == Event::Release && (swallowed_ & bit) != 0) {
      swallowed_ &= ~bit;  // the release of a press the program never saw
      continue;
    }
    const uint16_t before = buttons_;
    if (e.kind == Event::Press)
      buttons_ |= bit;
    else
      buttons_ &= ~bit;
    // One button change per poll, so that a press and a release that arrive together are
    // seen by two polls and make a click.
    if (buttons_ != before) break;
  }
  return any;
}

void MouseDriver::poll(Machine& machine, Regs& r) {
  machine.keyboard.notePoll();
  machine.host().pump(machine, false);
  // Input that arrived, or a screen the program changed since the last poll, means the
  // program is still busy with what it saw: it must get its next answer at once.
  const bool fresh = applyEvents(machine) || machine.keyboard.arrivals() != keysSeen_ ||
                     machine.video.changes() != screenSeen_;
  Answer answer{buttons_, static_cast<uint16_t>(x_), static_cast<uint16_t>(y_)};
  // The caller polls in a loop. Waiting is safe only once two polls in a row have already
  // given this answer: a click (state 2) then has had its poll, and the caller sees
  // nothing new until the host brings input.
  const bool settled = answersSeen_ >= 2 && lastAnswers_[0] == answer && lastAnswers_[1] == answer;
  if (!fresh && settled) {
    machine.host().pump(machine, true);
    applyEvents(machine);
    answer = {buttons_, static_cast<uint16_t>(x_), static_cast<uint16_t>(y_)};
  }
  lastAnswers_[0] = lastAnswers_[1];
  lastAnswers_[1] = answer;
  answersSeen_ = std::min(answersSeen_ + 1, 2);
  keysSeen_ = machine.keyboard.arrivals();
  screenSeen_ = machine.video.changes();
  r.bx = answer.buttons;
  r.cx = answer.x;
  r.dx = answer.y;
}

}  // namespace pc
