/*
 * Passes keystrokes from a host to the program in the order typed. KeyHold feeds Keyboard through
 * type as room appears, and readConsoleChar takes the keys out again. The two share no queue:
 * KeyHold learns of a flush by comparing the keyboard's flush count with the one it last saw.
 */
#include "pc/keyboard.h"

#include <algorithm>

namespace pc {

bool Keyboard::type(int key, bool shift) {
  if (key == 0 || key < -0xFF || key > 0xFF) return true;  // no key at all
  if (full()) return false;
  keys_.push_back({key, shift});
  ++arrivals_;
  return true;
}

std::optional<Keystroke> Keyboard::takeFirst(std::span<const int> codes) {
  const auto wanted = [codes](const Keystroke& k) {
    return std::find(codes.begin(), codes.end(), k.code) != codes.end();
  };
  const auto at = std::find_if(keys_.begin(), keys_.end(), wanted);
  if (at == keys_.end()) return std::nullopt;
  const Keystroke key = *at;
  keys_.erase(at);
  return key;
}

int Keyboard::readConsoleChar() {
  // Even a read that finds nothing counts as reading, which keeps beingRead true.
  pollsSinceRead_ = 0;
  if (pendingScan_ != 0) {
    const uint8_t scan = pendingScan_;
    pendingScan_ = 0;
    return scan;
  }
  if (keys_.empty()) return -1;
  const int key = keys_.front().code;
  keys_.pop_front();
  if (key > 0) return key;
  // The range type lets in makes the negated code fit a byte.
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

bool KeyHold::offer(Keyboard& keyboard, Keystroke key) {
  // Held keys go first, so a new key cannot overtake them; if they were dropped, the result is
  // false even when this key is accepted.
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
