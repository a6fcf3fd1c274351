#include "web/web_host.h"

#include "web/key_map.h"

namespace web {

namespace {

using Kind = PageEvent::Kind;

// How long a wait lasts while pasted keys are held back, so that they are fed as the
// program makes room.
constexpr int kHeldKeysWait = 10;

// The first character of UTF-8 text.
char32_t firstCharacter(const std::string& text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (text.size() < length) return 0;
  char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) ch = ch << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
  return ch;
}

std::optional<int> keyOf(const PageEvent& e) {
  if (e.kind == Kind::Key) return pcKeyCode(e.code, e.key, e.modifiers);
  if (e.kind == Kind::Text) return pastedCharacterKey(firstCharacter(e.key));
  return std::nullopt;
}

}  // namespace

void WebHost::pump(pc::Machine& machine, bool wait) {
  if (takeInput(machine, page_.take()) || !wait) return;
  do {
    present(machine);
  } while (!takeInput(machine, page_.wait(heldKeys_.empty() ? -1 : kHeldKeysWait)));
}

void WebHost::bell(pc::Machine& machine) {
  present(machine);
  page_.bell();
}

void WebHost::pause(pc::Machine& machine, int milliseconds) {
  const int64_t deadline = page_.now() + milliseconds;
  pointer_.beginPause();
  for (;;) {
    present(machine);
    const int64_t left = deadline - page_.now();
    if (left <= 0) break;
    takeInput(machine, page_.wait(static_cast<int>(left)));
    if (pointer_.pauseEnded()) break;
  }
  pointer_.endPause();
}

void WebHost::present(pc::Machine& machine) {
  // Before each wait the page hears whether keys are the program's, as the terminal host
  // decides for Ctrl+C and Ctrl+Z.
  if (const bool reading = machine.readingKeys(); readingKeysShown_ != reading) {
    page_.readingKeys(reading);
    readingKeysShown_ = reading;
  }
  const pc::Frame frame = machine.frame();
  if (shown_ && *shown_ == frame) return;
  page_.show(frame);
  shown_ = frame;
}

bool WebHost::takeInput(pc::Machine& machine, const std::vector<PageEvent>& events) {
  const unsigned heldBefore = pointer_.heldButtons();
  const uint64_t arrivalsBefore = machine.keyboard.arrivals();
  bool keysDropped = !heldKeys_.feed(machine.keyboard);
  const bool delivered = deliver(machine, events, keysDropped);
  // As on the PC, a key that finds the buffer full is lost with the bell.
  if (keysDropped) bell(machine);
  return delivered || pointer_.heldButtons() != heldBefore ||
         machine.keyboard.arrivals() != arrivalsBefore;
}

bool WebHost::deliver(pc::Machine& machine, const std::vector<PageEvent>& events,
                      bool& keysDropped) {
  bool delivered = false;
  for (const PageEvent& e : events) {
    switch (e.kind) {
      case Kind::Key:
      case Kind::Text:
        delivered = deliverKey(machine, e, keysDropped) || delivered;
        break;
      case Kind::Move:
        // The page has coalesced motion: each move is one to pass on.
        delivered = pointer_.move(machine.mouse, e.col, e.row) || delivered;
        break;
      case Kind::Press:
      case Kind::Release: {
        const bool down = e.kind == Kind::Press;
        delivered = pointer_.button(machine.mouse, e.button, down, e.col, e.row) || delivered;
        break;
      }
      case Kind::Blur: {
        const unsigned heldBefore = pointer_.heldButtons();
        pointer_.releaseHeld(machine.mouse);
        // The pointer comes back from anywhere: its next report is no motion.
        pointer_.forgetCell();
        delivered = delivered || pointer_.heldButtons() != heldBefore;
        break;
      }
    }
  }
  return delivered;
}

bool WebHost::deliverKey(pc::Machine& machine, const PageEvent& e, bool& keysDropped) {
  const auto key = keyOf(e);
  if (!key) return false;
  pointer_.keyTyped();
  keysDropped = !heldKeys_.offer(machine.keyboard, *key) || keysDropped;
  return true;
}

}  // namespace web
