// Start-up, the main loop with its four regions, and shutdown.
#pragma once

#include <string>

#include "pc/machine.h"
#include "screen/editor.h"

namespace mme {

// Start-up: false when there is no mouse driver (the message has been written).
bool startUp(Editor& ed);
// After start-up: the text file `name` (a DOS name on the current drive) loaded as if chosen
// in the load dialog, its message shown when it does not load. A name that finds no file
// names the new document, which Save then writes under it.
void openStartFile(Editor& ed, const std::string& name);
// After the file given at start: the work kept from an earlier run brought back, and from
// now on every change handed to the host's journal.
void startKeepingWork(Editor& ed);
// One pass of the main loop: a poll and the region under the pointer.
void mainLoopStep(Editor& ed);
void runMainLoop(Editor& ed);
void shutDown(Editor& ed);
// The whole program on `machine`, with `startFile` (a DOS name on the current drive, or
// empty) opened after start-up. Returns when the user quits, or when the machine powers off
// (the host's input ended).
void runEditor(pc::Machine& machine, const std::string& startFile = {});

}  // namespace mme
