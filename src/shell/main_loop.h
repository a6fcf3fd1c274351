// Start-up, the main loop with its four regions, and shutdown.
#pragma once

#include "pc/machine.h"
#include "screen/editor.h"

namespace mme {

// Start-up: false when there is no mouse driver (the message has been written).
bool startUp(Editor& ed);
// One pass of the main loop: a poll and the region under the pointer.
void mainLoopStep(Editor& ed);
void runMainLoop(Editor& ed);
void shutDown(Editor& ed);
// The whole program on `machine`. Returns when the user quits, or when the machine
// powers off (the host's input ended).
void runEditor(pc::Machine& machine);

}  // namespace mme
