// The keyboard buffer: DOS key codes as the console hands them out.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class Keyboard {
 public:
  // From the host: an ordinary key (1-255) is its code; an extended key is given negated
  // (-72 Up) and goes into the buffer as 0 followed by its scan code.
  void type(int key);

  // INT 21h function 06h with DL = FFh: never waits; -1 when nothing is waiting.
  int readConsoleChar();
  void flush() { buffer_.clear(); }
  bool empty() const { return buffer_.empty(); }
  // Keys typed since power-on; lets the mouse driver tell fresh input from stale.
  uint64_t arrivals() const { return arrivals_; }

 private:
  std::deque<uint8_t> buffer_;
  uint64_t arrivals_ = 0;
};

}  // namespace pc
