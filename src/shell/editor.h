// The editor as a whole: the screen services and the state every part shares.
#pragma once

#include <array>
#include <cstdint>

#include "files/file_state.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "shell/document.h"

namespace mme {

struct ShellState {
  uint16_t editorRunning = 0;
  uint8_t documentReplaced = 0;
  uint8_t startDrive = 0;
  uint8_t currentDrive = 0;
  bool monochrome = false;
  // The screen under the File box, which the main loop puts back when the box returns.
  std::array<pc::Cell, 11 * 7> fileBoxSave{};
};

struct Editor {
  explicit Editor(pc::Machine& machine) : scr(machine) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Screen scr;
  MenuData doc;
  EditorState state;
  ShellState shell;
  FileState files;
};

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
