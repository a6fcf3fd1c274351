#include "pc/keyboard.h"

namespace pc {

void Keyboard::type(int key) {
  if (key < 0) {
    buffer_.push_back(0);
    buffer_.push_back(static_cast<uint8_t>(-key));
  } else if (key > 0 && key <= 0xFF) {
    buffer_.push_back(static_cast<uint8_t>(key));
  } else {
    return;
  }
  ++arrivals_;
}

int Keyboard::readConsoleChar() {
  if (buffer_.empty()) return -1;
  const uint8_t c = buffer_.front();
  buffer_.pop_front();
  return c;
}

}  // namespace pc
