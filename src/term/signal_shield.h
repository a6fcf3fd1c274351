// The terminal host's shield for a save's commit: the signals that would end mme are
// blocked while it is held, and land (giving the terminal back, as always) once it is not.
#pragma once

#include <signal.h>

#include "pc/disk.h"

namespace term {

class SignalShield final : public pc::SaveShield {
 public:
  void hold() override;
  void release() override;

 private:
  sigset_t before_{};  // the mask to go back to
  bool held_ = false;
};

}  // namespace term
