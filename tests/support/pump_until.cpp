/*
 * Asks the condition before the deadline, so one that already holds succeeds without pumping; the
 * deadline is checked only between pumps, and a pump that blocks can overrun it.
 */
#include "support/pump_until.h"

namespace mmetest {

::testing::AssertionResult pumpUntil(std::string_view awaited, const std::function<bool()>& done,
                                     const std::function<void()>& pump, Deadline deadline) {
  while (!done()) {
    if (deadline.passed())
      return ::testing::AssertionFailure()
             << "never saw " << awaited << " in "
             << std::chrono::duration_cast<std::chrono::milliseconds>(deadline.patience()).count()
             << " ms";
    pump();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mmetest
