/*
 * Passes batches of host events to the machine's keyboard and mouse, and reports whether anything
 * got through. A batch snapshots counters in begin, holds back the latest move in take, and
 * flushes it in end before comparing with the snapshot, so that order matters. A pause loops over
 * the host's wait, which runs such batches itself.
 */
#include "pc/host_input.h"

#include "pc/machine.h"

namespace pc {

using Kind = HostEvent::Kind;

void HostInput::begin(Machine& machine, bool feedHeldKeys) {
  heldBefore_ = pointer_.heldButtons();
  arrivalsBefore_ = machine.keyboard.arrivals();
  pressesDroppedBefore_ = machine.mouse.pressesDropped();
  delivered_ = false;
  // Held keys go in ahead of the batch's own, keeping the typed order.
  keysDropped_ = feedHeldKeys && !heldKeys_.feed(machine.keyboard);
}

void HostInput::deliverMove(Machine& machine) {
  if (!movePending_) return;
  movePending_ = false;
  // The call stands left of || so that it runs even when delivered_ is already true.
  delivered_ = pointer_.move(machine.mouse, moveCol_, moveRow_) || delivered_;
}

void HostInput::take(Machine& machine, const HostEvent& e) {
  if (e.kind == Kind::Move) {
    movePending_ = true;
    moveCol_ = e.col;
    moveRow_ = e.row;
    return;
  }
  const bool buttonChange =
      e.kind == Kind::Press || e.kind == Kind::Release || e.kind == Kind::ReleaseAll;
  // Moves to (3,4) and (5,4), then a key: only (5,4) is delivered, before the key.
  if (buttonChange)
    movePending_ = false;
  else
    deliverMove(machine);
  switch (e.kind) {
    case Kind::Key:
      pointer_.keyTyped();
      keysDropped_ = !heldKeys_.offer(machine.keyboard, Keystroke{e.key, e.shift}) || keysDropped_;
      delivered_ = true;
      break;
    case Kind::Press:
    case Kind::Release:
      delivered_ = pointer_.button(machine.mouse, e.button, e.kind == Kind::Press, e.col, e.row) ||
                   delivered_;
      break;
    case Kind::ReleaseAll:
      delivered_ = pointer_.move(machine.mouse, e.col, e.row) || delivered_;
      pointer_.releaseHeld(machine.mouse);
      break;
    case Kind::LetGo:
      letGo(machine);
      break;
    case Kind::Move:
      break;
  }
}

void HostInput::letGo(Machine& machine) {
  pointer_.releaseHeld(machine.mouse);
  pointer_.forgetCell();
}

bool HostInput::end(Machine& machine) {
  deliverMove(machine);
  // As on the PC, a key that finds the buffer full is lost with the bell; so is a press
  // that finds the mouse driver's queue full.
  if (keysDropped_ || machine.mouse.pressesDropped() != pressesDroppedBefore_)
    machine.host().bell(machine);
  // Buttons let go by releaseHeld and keys fed in begin set no flag; these comparisons catch them.
  return delivered_ || pointer_.heldButtons() != heldBefore_ ||
         machine.keyboard.arrivals() != arrivalsBefore_;
}

void HostInput::pause(Machine& machine, int milliseconds, PausingHost& host) {
  const int64_t deadline = host.clockMilliseconds() + milliseconds;
  pointer_.beginPause();
  for (;;) {
    host.present(machine);
    // Recomputed each round: of 500 ms, input after 200 leaves a wait of at most 300.
    const int64_t left = deadline - host.clockMilliseconds();
    if (left <= 0) break;
    host.waitForInput(machine, static_cast<int>(left));
    if (pointer_.pauseEnded()) break;
  }
  pointer_.endPause();
}

}  // namespace pc
