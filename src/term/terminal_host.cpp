#include "term/terminal_host.h"

namespace term {

namespace {

using Kind = InputEvent::Kind;
using Clock = std::chrono::steady_clock;

// What one look at the terminal reads at most, so that input is taken as it is used.
constexpr size_t kReadLimit = 4096;

constexpr pc::Button kButtons[] = {pc::Button::Left, pc::Button::Right, pc::Button::Middle};

unsigned bitOf(pc::Button b) {
  return static_cast<unsigned>(b);
}

bool isMouseEvent(Kind k) {
  return k == Kind::MouseMove || k == Kind::MousePress || k == Kind::MouseRelease ||
         k == Kind::MouseReleaseAll;
}

}  // namespace

std::string smallTerminalNotice(TerminalSize size) {
  std::string text = "mme needs a terminal of 80 x 25 or more; this one is " +
                     std::to_string(size.cols) + " x " + std::to_string(size.rows);
  if (static_cast<int>(text.size()) > size.cols) text.resize(static_cast<size_t>(size.cols));
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + text;
}

TerminalHost::TerminalHost(int inFd, int outFd, ColourMode colours)
    : terminal_(inFd, outFd), colours_(colours) {}

void TerminalHost::pump(pc::Machine& machine, bool wait) {
  if (takeInput(machine) || !wait) return;
  do {
    present(machine);
    terminal_.waitForInput(escTimeoutLeft());
  } while (!takeInput(machine));
}

void TerminalHost::bell(pc::Machine& machine) {
  present(machine);
  terminal_.write("\a");
}

void TerminalHost::pause(pc::Machine& machine, int milliseconds) {
  present(machine);
  terminal_.sleep(milliseconds);
}

int TerminalHost::escTimeoutLeft() const {
  if (!escSince_) return -1;
  const auto left = kEscTimeout - (Clock::now() - *escSince_);
  // Rounded up, so that the wait never ends just short of the timeout and spins.
  return static_cast<int>(
      std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

bool TerminalHost::takeInput(pc::Machine& machine) {
  const bool released = handleSignals(machine);
  const uint64_t arrivalsBefore = machine.keyboard.arrivals();
  bool keysDropped = !heldKeys_.feed(machine.keyboard);
  if (!terminal_.readAvailable(pending_, kReadLimit)) throw pc::PowerOff();
  const bool timedOut = escSince_ && Clock::now() - *escSince_ >= kEscTimeout;
  DecodeResult r = decodeInput(pending_, timedOut, discarding_);
  pending_.erase(0, r.consumed);
  discarding_ = r.discarding;
  if (!r.escPending)
    escSince_.reset();
  else if (!escSince_ || r.consumed > 0)
    escSince_ = Clock::now();
  const bool delivered = deliver(machine, r.events, keysDropped);
  // As on the PC, a key that finds the buffer full is lost with the bell.
  if (keysDropped) bell(machine);
  return delivered || released || machine.keyboard.arrivals() != arrivalsBefore;
}

bool TerminalHost::deliver(pc::Machine& machine, const std::vector<InputEvent>& events,
                           bool& keysDropped) {
  bool delivered = false;
  for (size_t i = 0; i < events.size(); ++i) {
    const InputEvent& e = events[i];
    // A flood of motion needs only its last position before the next button change.
    if (e.kind == Kind::MouseMove && i + 1 < events.size() && isMouseEvent(events[i + 1].kind))
      continue;
    const unsigned heldBefore = heldButtons_;
    const int colBefore = deviceCol_, rowBefore = deviceRow_;
    switch (e.kind) {
      case Kind::Key:
        keysDropped = !heldKeys_.offer(machine.keyboard, e.key) || keysDropped;
        delivered = true;
        break;
      case Kind::MouseMove:
        moveDevice(machine, e.col, e.row);
        break;
      case Kind::MousePress:
      case Kind::MouseRelease: {
        moveDevice(machine, e.col, e.row);
        const bool down = e.kind == Kind::MousePress;
        if (((heldButtons_ & bitOf(e.button)) != 0) != down) {
          heldButtons_ ^= bitOf(e.button);
          machine.mouse.hostButton(e.button, down);
        }
        break;
      }
      case Kind::MouseReleaseAll:
        moveDevice(machine, e.col, e.row);
        releaseHeldButtons(machine);
        break;
      case Kind::FocusLost:
        releaseHeldButtons(machine);
        break;
      case Kind::KittyKeyboard:
        terminal_.write(kKittyKeyboardOn);
        break;
      case Kind::DeviceAttributes:
        break;
    }
    delivered = delivered || heldButtons_ != heldBefore || deviceCol_ != colBefore ||
                deviceRow_ != rowBefore;
  }
  return delivered;
}

// Only a real change of cell moves the pointer: after the program has placed it, it stays
// where it was put until the mouse moves.
void TerminalHost::moveDevice(pc::Machine& machine, int col, int row) {
  if (col == deviceCol_ && row == deviceRow_) return;
  deviceCol_ = col;
  deviceRow_ = row;
  machine.mouse.hostMove(col, row);
}

void TerminalHost::releaseHeldButtons(pc::Machine& machine) {
  for (pc::Button b : kButtons)
    if (heldButtons_ & bitOf(b)) {
      heldButtons_ &= ~bitOf(b);
      machine.mouse.hostButton(b, false);
    }
}

bool TerminalHost::handleSignals(pc::Machine& machine) {
  const Terminal::Signals s = terminal_.takeSignals();
  const unsigned heldBefore = heldButtons_;
  if (s.continued) {
    terminal_.resume();
    // Releases made while stopped were never reported, as after a loss of focus.
    releaseHeldButtons(machine);
  }
  if (s.continued || s.resized) {
    shown_.reset();
    noticeShown_ = false;
  }
  return heldButtons_ != heldBefore;
}

void TerminalHost::present(pc::Machine& machine) {
  const TerminalSize size = terminal_.size();
  if (size.cols < pc::kColumns || size.rows < pc::kRows) {
    if (!noticeShown_) terminal_.write(smallTerminalNotice(size));
    noticeShown_ = true;
    shown_.reset();
    return;
  }
  noticeShown_ = false;
  const pc::Frame frame = machine.frame();
  if (frame.cursorVisible) terminal_.noteCursorShaped();
  const std::string bytes = writeFrame(shown_ ? &*shown_ : nullptr, frame, colours_);
  if (!bytes.empty()) terminal_.write(bytes);
  shown_ = frame;
}

}  // namespace term
