#include "web/web_host.h"

#include "model/utf8.h"
#include "web/key_map.h"

namespace web {

namespace {

using Kind = PageEvent::Kind;

// How long a wait lasts while pasted keys are held back, so that they are fed as the
// program makes room.
constexpr int kHeldKeysWait = 10;

// The first character of UTF-8 text; 0 when it begins with none.
char32_t firstCharacter(const std::string& text) {
  const mme::Utf8Char c = mme::decodeUtf8(text);
  return c.ok() ? c.ch : 0;
}

std::optional<int> keyOf(const PageEvent& e) {
  if (e.kind == Kind::Key) return pcKeyCode(e.code, e.key, e.modifiers);
  if (e.kind == Kind::Text) return pastedCharacterKey(firstCharacter(e.key));
  return std::nullopt;
}

// The page's event as the machine's input; none for a key the PC has no code for.
std::optional<pc::HostEvent> hostEvent(const PageEvent& e) {
  using HostKind = pc::HostEvent::Kind;
  pc::HostEvent event;
  event.col = e.col;
  event.row = e.row;
  event.button = e.button;
  switch (e.kind) {
    case Kind::Key:
    case Kind::Text: {
      const auto key = keyOf(e);
      if (!key) return std::nullopt;
      event.kind = HostKind::Key;
      event.key = *key;
      // Shift goes beside the code, which does not always tell it (Ctrl+Shift+Z is Ctrl+Z's).
      event.shift = e.kind == Kind::Key && (e.modifiers & kShift) != 0;
      break;
    }
    case Kind::Move:
      event.kind = HostKind::Move;
      break;
    case Kind::Press:
      event.kind = HostKind::Press;
      break;
    case Kind::Release:
      event.kind = HostKind::Release;
      break;
    case Kind::Blur:
      event.kind = HostKind::LetGo;
      break;
  }
  return event;
}

}  // namespace

void WebHost::pump(pc::Machine& machine, bool wait) {
  if (takeInput(machine, page_.take()) || !wait) return;
  do {
    present(machine);
  } while (!takeInput(machine, page_.wait(input_.holdsKeys() ? kHeldKeysWait : -1)));
}

void WebHost::bell(pc::Machine& machine) {
  present(machine);
  page_.bell();
}

void WebHost::pause(pc::Machine& machine, int milliseconds) {
  input_.pause(machine, milliseconds, *this);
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
  input_.begin(machine);
  for (const PageEvent& e : events)
    if (const auto event = hostEvent(e)) input_.take(machine, *event);
  return input_.end(machine);
}

}  // namespace web
