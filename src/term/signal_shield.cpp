#include "term/signal_shield.h"

#include <pthread.h>

namespace term {

namespace {

// The signals sent to end a process from outside: a closed window's SIGHUP, kill's SIGTERM
// and the like. Those the process raises on itself for a fault (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS, SIGABRT) cannot wait and are never blocked.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGUSR1,
                                  SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU,  SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

}  // namespace

void SignalShield::hold() {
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
