#include "pc/mouse.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

namespace {

int16_t asSigned(uint16_t v) {
  return static_cast<int16_t>(v);
}

}  // namespace

void MouseDriver::hostMove(int col, int row) {
  events_.push_back({Event::Move, col, row});
}

void MouseDriver::hostJump(int col, int row) {
  events_.push_back({Event::Jump, col, row});
}

void MouseDriver::hostButton(Button button, bool down) {
  events_.push_back({down ? Event::Press : Event::Release, 0, 0, button});
}

void MouseDriver::hostButtonAt(Button button, bool down, int col, int row) {
  events_.push_back({down ? Event::Press : Event::Release, col, row, button, true});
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
      r.cx = static_cast<uint16_t>(mickeysX_);
      r.dx = static_cast<uint16_t>(mickeysY_);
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
  mickeysX_ += (col - fromCol) * kMickeysPerCell;
  mickeysY_ += (row - fromRow) * kMickeysPerCell;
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

bool MouseDriver::applyEvents(Machine& machine) {
  bool any = false;
  while (nextEvent_ < events_.size()) {
    const Event e = events_[nextEvent_++];
    if (nextEvent_ == events_.size()) {
      events_.clear();
      nextEvent_ = 0;
    }
    any = true;
    if (e.kind == Event::Move) {
      moveTo(e.col, e.row);
      continue;
    }
    if (e.kind == Event::Jump) {
      jumpTo(e.col, e.row);
      continue;
    }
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
