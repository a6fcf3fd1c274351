// The parts of the running editor that every box and editor takes: the screen services on
// the machine, the document, and the state records the editors share.
#pragma once

#include <array>
#include <cstdint>

#include "model/document.h"
#include "model/edit_history.h"
#include "model/file_state.h"
#include "pc/machine.h"
#include "pc/work_journal.h"
#include "screen/dos.h"
#include "screen/screen.h"

namespace mme {

struct ShellState {
  uint16_t editorRunning = 0;
  uint8_t documentReplaced = 0;
  uint8_t startDrive = 0;
  uint8_t currentDrive = 0;
  bool monochrome = false;
  // A message of the main screen stands in status zone 1 until the pointer leaves this cell
  // or a button goes down: the hints of the poll do not write over it before.
  bool messageStands = false;
  int16_t messageCol = 0, messageRow = 0;
  // The screen under the File box, which the main loop puts back when the box returns.
  std::array<pc::Cell, size_t{11} * 7> fileBoxSave{};
};

struct Editor {
  explicit Editor(pc::Machine& machine)
      : scr(machine), dos(machine), journal(machine.host().workJournal()) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Screen scr;
  Dos dos;
  MenuData doc;
  EditorState state;
  ShellState shell;
  FileState files;
  EditHistory history;  // the steps that undo and redo walk
  // Where the host keeps unsaved work between runs; null where none does.
  pc::WorkJournal* journal;
};

}  // namespace mme
