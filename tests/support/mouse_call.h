// INT 33h as a program calls it: the function in AX, its arguments in CX, DX and BX.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace mmetest {

// The registers as the driver leaves them.
pc::Regs mouseCall(pc::Machine& machine, uint16_t function, uint16_t cx = 0, uint16_t dx = 0,
                   uint16_t bx = 0);

}  // namespace mmetest
