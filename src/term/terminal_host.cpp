#include "term/terminal_host.h"

#include <algorithm>

namespace term {

namespace {

using Kind = InputEvent::Kind;
using Clock = std::chrono::steady_clock;

// What one look at the terminal reads at most, so that input is taken as it is used.
constexpr size_t kReadLimit = 4096;

constexpr int kCtrlC = 3;
constexpr int kCtrlZ = 26;
constexpr uint8_t kEndNoticeAttr = 0x70;

bool tooSmall(TerminalSize size) {
  return size.cols < pc::kColumns || size.rows < pc::kRows;
}

// Milliseconds until `deadline`, rounded up so that a wait never ends just short of it and
// spins; never below 0.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// The shorter of two timeouts, -1 meaning none.
int shorter(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

void overlayEndNotice(pc::Frame& frame) {
  for (int col = 0; col < pc::kColumns; ++col) {
    pc::Cell& c = frame.at(col, pc::kRows - 1);
    c.ch = col < static_cast<int>(kEndNotice.size()) ? static_cast<uint8_t>(kEndNotice[col]) : ' ';
    c.attr = kEndNoticeAttr;
  }
}

}  // namespace

TerminalHost::TerminalHost(int inFd, int outFd, ColourMode colours, bool mayAskForSize)
    : terminal_(inFd, outFd),
      colours_(colours),
      mayAskForSize_(mayAskForSize),
      tooSmall_(tooSmall(terminal_.size())) {
  // Room for a whole read after an unfinished sequence, made once, not on the first input.
  pending_.reserve(2 * kReadLimit);
  events_.reserve(2 * kReadLimit);
}

// A wait looks at the terminal only once the frame is shown: input there already ends the
// wait at once, so a look before it would cost a read that nearly always finds nothing. A
// pending Esc is the exception: what came since must join it before its timeout decides.
void TerminalHost::pump(pc::Machine& machine, bool wait) {
  if (takeInput(machine, !wait || escSince_) || !wait) return;
  do {
    present(machine);
    terminal_.waitForInput(wakeTimeout());
  } while (!takeInput(machine));
}

void TerminalHost::bell(pc::Machine& machine) {
  present(machine);
  terminal_.write("\a");
}

void TerminalHost::pause(pc::Machine& machine, int milliseconds) {
  input_.pause(machine, milliseconds, *this);
}

int64_t TerminalHost::clockMilliseconds() {
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::now());
  return now.time_since_epoch().count();
}

void TerminalHost::waitForInput(pc::Machine& machine, int milliseconds) {
  terminal_.waitForInput(shorter(milliseconds, wakeTimeout()));
  takeInput(machine);
}

int TerminalHost::escTimeoutLeft() const {
  return escSince_ ? millisecondsUntil(*escSince_ + kEscTimeout) : -1;
}

int TerminalHost::endNoticeLeft() const {
  return endAskedAt_ ? millisecondsUntil(*endAskedAt_ + kEndConfirmTime) : -1;
}

int TerminalHost::wakeTimeout() const {
  const int journalLeft = journal_ != nullptr ? journal_->millisecondsUntilDue() : -1;
  return shorter(shorter(escTimeoutLeft(), endNoticeLeft()), journalLeft);
}

bool TerminalHost::takeInput(pc::Machine& machine, bool read) {
  const Terminal::Signals signals = terminal_.takeSignals();
  // Sent to end mme: it ends as when its input ends, keeping what it must on the way.
  if (signals.ended != 0) throw pc::PowerOff();
  if (journal_ != nullptr) journal_->writeIfDue();
  // Keys held back from a paste wait while the machine is hidden, as new ones are dropped.
  input_.begin(machine, !tooSmall_);
  if (signals.continued) continueAfterStop(machine);
  if (read && !terminal_.readAvailable(pending_, kReadLimit)) throw pc::PowerOff();
  if (endAskedAt_ && endNoticeLeft() == 0) takeEndNoticeAway();
  const bool timedOut = escSince_ && Clock::now() - *escSince_ >= kEscTimeout;
  events_.clear();
  events_.reserve(pending_.size());
  const DecodeEnd r =
      decodeInput(pending_, timedOut, discarding_, events_, terminal_.inputDialect());
  pending_.erase(0, r.consumed);
  discarding_ = r.discarding;
  if (!r.escPending)
    escSince_.reset();
  else if (!escSince_ || r.consumed > 0)
    escSince_ = Clock::now();
  for (const InputEvent& e : events_)
    if (!takenByHost(machine, e)) deliver(machine, e);
  const bool delivered = input_.end(machine);
  // What was typed before the host has shown a new size was typed at the screen the user
  // saw: in the state of before.
  if (signals.continued || signals.resized) resized(machine);
  return delivered;
}

// The terminal's events as the machine's input; the answers to the set-up's queries are the
// host's own.
void TerminalHost::deliver(pc::Machine& machine, const InputEvent& e) {
  using HostKind = pc::HostEvent::Kind;
  pc::HostEvent event;
  event.key = e.key;
  event.shift = e.shift;
  event.col = e.col;
  event.row = e.row;
  event.button = e.button;
  switch (e.kind) {
    case Kind::Key:
      event.kind = HostKind::Key;
      break;
    case Kind::MouseMove:
      event.kind = HostKind::Move;
      break;
    case Kind::MousePress:
      event.kind = HostKind::Press;
      break;
    case Kind::MouseRelease:
      event.kind = HostKind::Release;
      break;
    case Kind::MouseReleaseAll:
      event.kind = HostKind::ReleaseAll;
      break;
    case Kind::FocusLost:
      event.kind = HostKind::LetGo;
      break;
    case Kind::KittyKeyboard:
    case Kind::DeviceAttributes:
    case Kind::CursorShape:
      takeAnswer(e);
      return;
  }
  input_.take(machine, event);
}

// The terminal's answers to the set-up's queries; the device attributes come last.
void TerminalHost::takeAnswer(const InputEvent& e) {
  if (e.kind == Kind::KittyKeyboard) terminal_.kittyKeyboardAccepted();
  if (e.kind == Kind::DeviceAttributes) terminal_.queriesAnswered();
  if (e.kind == Kind::CursorShape) terminal_.noteUsersCursorShape(e.key);
}

// The host's own input comes first: Ctrl+C and Ctrl+Z where the program does not read keys,
// and whatever comes while the machine is hidden.
bool TerminalHost::takenByHost(pc::Machine& machine, const InputEvent& e) {
  const bool isKey = e.kind == Kind::Key;
  const bool isButton =
      e.kind == Kind::MousePress || e.kind == Kind::MouseRelease || e.kind == Kind::MouseReleaseAll;
  const bool moved = e.kind == Kind::MouseMove && input_.isNewCell(e.col, e.row);
  if (!isKey && !isButton && !moved) return false;
  if (isKey && e.key == kCtrlC && !machine.readingKeys()) {
    askToEnd();
    return true;
  }
  takeEndNoticeAway();
  if (isKey && e.key == kCtrlZ && !machine.readingKeys()) {
    terminal_.stop();
    return true;
  }
  if (!tooSmall_) return false;
  if (isKey) keyWhileTooSmall(e.key);
  return true;
}

void TerminalHost::keyWhileTooSmall(int key) {
  if (!mayAskForSize_ || (key != kAskForSizeKey && key != kAskForSizeKey - 'A' + 'a')) return;
  terminal_.write(sizeRequest(terminal_.size()));
}

void TerminalHost::continueAfterStop(pc::Machine& machine) {
  terminal_.resume();
  // Releases made while stopped were never reported, as after a loss of focus; nor was
  // where the mouse went.
  input_.letGo(machine);
}

void TerminalHost::resized(pc::Machine& machine) {
  shown_.reset();
  noticeShown_ = false;
  const bool wasTooSmall = tooSmall_;
  tooSmall_ = tooSmall(terminal_.size());
  // Releases and motion made while hidden are not passed on either.
  if (tooSmall_ && !wasTooSmall) input_.letGo(machine);
}

void TerminalHost::askToEnd() {
  if (endAskedAt_ && endNoticeLeft() > 0) {
    endRequested_ = true;
    throw pc::PowerOff();
  }
  endAskedAt_ = Clock::now();
  noticeShown_ = false;
}

void TerminalHost::takeEndNoticeAway() {
  if (!endAskedAt_) return;
  endAskedAt_.reset();
  noticeShown_ = false;
}

void TerminalHost::present(pc::Machine& machine) {
  if (tooSmall_) {
    if (!noticeShown_)
      terminal_.write(
          smallTerminalNotice(terminal_.size(), endAskedAt_.has_value(), mayAskForSize_));
    noticeShown_ = true;
    shown_.reset();
    return;
  }
  pc::Frame frame = machine.frame();
  if (endAskedAt_) overlayEndNotice(frame);
  if (frame.cursorVisible) terminal_.noteCursorShaped();
  const std::string_view bytes = writer_.write(shown_ ? &*shown_ : nullptr, frame);
  if (!bytes.empty()) terminal_.write(bytes);
  shown_ = frame;
}

}  // namespace term
