// mme: the editor on a virtual PC.
#include "pc/host.h"
#include "pc/machine.h"
#include "shell/editor.h"

int main() {
  pc::NullHost host;
  pc::Machine machine(host);
  try {
    mme::runEditor(machine);
  } catch (const pc::PowerOff&) {
  }
  return 0;
}
