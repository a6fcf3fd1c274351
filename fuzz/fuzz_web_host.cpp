// Any run of page events (keys with any code and key text, pasted characters, pointer
// reports, focus lost) through the browser host into a machine whose program polls the
// mouse and reads keys: every key is a DOS code, the pointer stays on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "web/key_map.h"
#include "web/web_host.h"

namespace {

// Hands the fuzz bytes out in order. Once they are spent byte() keeps giving 0, so a caller that
// must stop at the end has to ask more().
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  uint8_t byte() { return more() ? data_[at_++] : 0; }
  // The first byte sets the length, 0 to 11: 25 asks for one character, since 25 % 12 is 1. Input
  // that ends early cuts the text short.
  std::string text() {
    std::string s;
    for (size_t n = byte() % 12; n > 0 && more(); --n) s += static_cast<char>(byte());
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class FuzzPage : public web::Page {
 public:
  explicit FuzzPage(Input& in) : in_(in) {}
  void show(const pc::Frame&) override {}
  void bell() override {}
  void title(const std::string&) override {}
  std::vector<web::PageEvent> take() override { return events(); }
  std::vector<web::PageEvent> wait(int milliseconds) override {
    // Time moves only here, and a negative wait counts as 1 ms so that the clock still advances.
    clock_ += milliseconds < 0 ? 1 : milliseconds;
    // Spent input ends the run through the catch in the fuzz entry point.
    if (!in_.more()) throw pc::PowerOff();
    return events();
  }
  int64_t now() override { return clock_; }
  void readingKeys(bool) override {}

 private:
  std::vector<web::PageEvent> events() {
    std::vector<web::PageEvent> out;
    for (int n = in_.byte() % 4; n > 0 && in_.more(); --n) {
      web::PageEvent e;
      e.kind = static_cast<web::PageEvent::Kind>(in_.byte() % 6);
      e.code = in_.text();
      e.key = in_.text();
      e.modifiers = in_.byte() & 7;
      e.col = in_.byte() % pc::kColumns;
      e.row = in_.byte() % pc::kRows;
      static constexpr pc::Button kButtons[] = {pc::Button::Left, pc::Button::Right,
                                                pc::Button::Middle};
      e.button = kButtons[in_.byte() % 3];
      // Checked for each event whatever its kind; no code at all is accepted, but 0 is not.
      const auto code = web::pcKeyCode(e.code, e.key, e.modifiers);
      if (code && (*code == 0 || *code < -255 || *code > 255)) std::abort();
      out.push_back(std::move(e));
    }
    return out;
  }

  // Shared with the main loop, which draws its pause choices from the same bytes.
  Input& in_;
  int64_t clock_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  FuzzPage page(in);
  web::WebHost host(page);
  pc::Machine machine(host);
  pc::Regs reset;
  machine.int33(reset);
  try {
    // The cap ends the run even if PowerOff is never thrown.
    for (int steps = 0; steps < 4096; ++steps) {
      pc::Regs r;
      r.ax = 3;
      machine.int33(r);
      // Mouse function 3 reports eight units to a text cell, so 80 columns allow 0 to 639.
      if (r.cx >= pc::kColumns * 8 || r.dx >= pc::kRows * 8) std::abort();
      const int c = machine.consoleIo(0xFF);
      if (c < -1 || c > 255) std::abort();
      // With the input spent, this pauses on every turn, as 0 % 8 is 0.
      if (in.byte() % 8 == 0) host.pause(machine, in.byte());
    }
  } catch (const pc::PowerOff&) {
  }
  return 0;
}
