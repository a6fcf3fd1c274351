// The signals sent to end a process from outside: a closed window's SIGHUP, kill's SIGTERM
// and the like. Those the process raises on itself for a fault (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS, SIGABRT) cannot wait and are not among them.
#pragma once

#include <signal.h>

namespace term {

sigset_t endingSignals();

}  // namespace term
