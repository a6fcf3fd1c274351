#include "pc/keyboard.h"

namespace pc {

bool Keyboard::type(int key) {
  if (key == 0 || key < -0xFF || key > 0xFF) return true;  // no key at all
  if (full()) return false;
  keys_.push_back(key);
  ++arrivals_;
  return true;
}

int Keyboard::readConsoleChar() {
  pollsSinceRead_ = 0;
  if (pendingScan_ != 0) {
    const uint8_t scan = pendingScan_;
    pendingScan_ = 0;
    return scan;
  }
  if (keys_.empty()) return -1;
  const int key = keys_.front();
  keys_.pop_front();
  if (key > 0) return key;
  pendingScan_ = static_cast<uint8_t>(-key);
  return 0;
}

void Keyboard::flush() {
  keys_.clear();
  pendingScan_ = 0;
  ++flushes_;
}

void KeyHold::forgetFlushed(const Keyboard& keyboard) {
  if (keyboard.flushes() == flushesSeen_) return;
  flushesSeen_ = keyboard.flushes();
  keys_.clear();
}

bool KeyHold::offer(Keyboard& keyboard, int key) {
  const bool noneDropped = feed(keyboard);
  if (keys_.empty() && !keyboard.full()) return keyboard.type(key) && noneDropped;
  if (!keyboard.beingRead() || keys_.size() >= kLimit) return false;
  keys_.push_back(key);
  return noneDropped;
}

bool KeyHold::feed(Keyboard& keyboard) {
  forgetFlushed(keyboard);
  while (!keys_.empty() && !keyboard.full()) {
    keyboard.type(keys_.front());
    keys_.pop_front();
  }
  if (keys_.empty() || keyboard.beingRead()) return true;
  keys_.clear();
  return false;
}

}  // namespace pc
