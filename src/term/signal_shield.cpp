/*
 * Blocks the ending signals in the calling thread, then restores exactly the mask found before.
 */
#include "term/signal_shield.h"

#include <pthread.h>

#include "term/ending_signals.h"

namespace term {

void SignalShield::hold() {
  // A second hold would overwrite the saved mask with the blocked one.
  if (held_) return;
  const sigset_t ending = endingSignals();
  held_ = pthread_sigmask(SIG_BLOCK, &ending, &before_) == 0;
}

void SignalShield::release() {
  if (!held_) return;
  held_ = false;
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace term
