// The keyboard buffer: DOS key codes as the console hands them out, as many as the BIOS
// buffer holds; and the keys a host holds back while the program reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace pc {

// Keys the BIOS keyboard buffer holds; one more finds it full.
constexpr size_t kKeyBufferSize = 15;

// A key as the buffer holds it: its code, and whether Shift was held when it was typed (what
// the BIOS's shift flags tell a program beside a code that does not say it, such as
// Alt+Backspace's, which is the same with Shift).
struct Keystroke {
  int code = 0;
  bool shift = false;
};

class Keyboard {
 public:
  // From the host: an ordinary key (1-255) is its code; an extended key is given negated
  // (-72 Up) and is read as 0 followed by its scan code. False when the buffer is full and
  // the key is dropped (the PC sounds the bell for it).
  bool type(int key, bool shift = false);
  bool type(Keystroke key) { return type(key.code, key.shift); }

  // Takes the first waiting key whose code is one of `codes` out of the buffer, as a program
  // that looks into the BIOS's buffer itself; the other keys stay in order. Not a read: the
  // program is not taken to be reading keys.
  std::optional<Keystroke> takeFirst(std::span<const int> codes);

  // INT 21h function 06h with DL = FFh: never waits; -1 when nothing is waiting.
  int readConsoleChar();
  void flush();
  bool empty() const { return keys_.empty() && pendingScan_ == 0; }
  bool full() const { return keys_.size() >= kKeyBufferSize; }
  // Keys typed since power-on; lets the mouse driver tell fresh input from stale.
  uint64_t arrivals() const { return arrivals_; }
  uint64_t flushes() const { return flushes_; }

  // The mouse driver notes each poll. A program that has tried to read a key since its
  // last poll but one is reading keys (its loop reads and polls in turn).
  void notePoll() {
    if (pollsSinceRead_ < 2) ++pollsSinceRead_;
  }
  bool beingRead() const { return pollsSinceRead_ <= 1; }

 private:
  std::deque<Keystroke> keys_;  // at most kKeyBufferSize
  uint8_t pendingScan_ = 0;     // the scan code due after the 0 of an extended key
  uint64_t arrivals_ = 0;
  uint64_t flushes_ = 0;
  int pollsSinceRead_ = 2;
};

// The keys a host holds back while the keyboard is full and the program reads keys as fast
// as they come (a paste into an entry box or the key recorder), up to a small bound.
class KeyHold {
 public:
  static constexpr size_t kLimit = 2048;

  // Hands `key` to the keyboard behind the keys held; held when the keyboard is full and the
  // program reads keys; otherwise dropped. False when dropped.
  bool offer(Keyboard& keyboard, Keystroke key);
  bool offer(Keyboard& keyboard, int key) { return offer(keyboard, Keystroke{key}); }
  // Moves held keys into the keyboard while it has room. Keys held when the program flushed
  // the keyboard go with the flush; those held when it stopped reading are dropped (false).
  bool feed(Keyboard& keyboard);
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }

 private:
  void forgetFlushed(const Keyboard& keyboard);

  std::deque<Keystroke> keys_;
  uint64_t flushesSeen_ = 0;
};

}  // namespace pc
