/*
 * Builds a fresh signal set on each call, from a fixed table plus the real-time range.
 */
#include "term/ending_signals.h"

namespace term {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGUSR1,
                                  SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU,  SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

}  // namespace

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  // The C library may settle these bounds only at run time, so they cannot join the constexpr
  // table.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

}  // namespace term
