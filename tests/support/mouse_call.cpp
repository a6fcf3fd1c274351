/*
 * Fills four registers, passes them to the machine's int33 and returns the set afterwards.
 */
#include "support/mouse_call.h"

namespace mmetest {

pc::Regs mouseCall(pc::Machine& machine, uint16_t function, uint16_t cx, uint16_t dx, uint16_t bx) {
  pc::Regs r;
  r.ax = function;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  machine.int33(r);
  return r;
}

}  // namespace mmetest
