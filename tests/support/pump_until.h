// Waiting in a test: something is pumped until what the test awaits holds, or a deadline
// passes and the test is told what never came.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace mmetest {

using Clock = std::chrono::steady_clock;

// Shared machines are slow; nothing a test checks depends on speed.
inline constexpr std::chrono::seconds kPatience{30};

// A moment `patience` from now.
class Deadline {
 public:
  explicit Deadline(Clock::duration patience = kPatience)
      : patience_(patience), at_(Clock::now() + patience) {}
  bool passed() const { return Clock::now() > at_; }
  Clock::duration patience() const { return patience_; }

 private:
  Clock::duration patience_;
  Clock::time_point at_;
};

// Calls `pump` until `done` holds (it is asked first). Fails with "never saw <awaited>" and
// the patience when the deadline passes first.
::testing::AssertionResult pumpUntil(std::string_view awaited, const std::function<bool()>& done,
                                     const std::function<void()>& pump,
                                     Deadline deadline = Deadline());

}  // namespace mmetest
