#include "shell/main_loop.h"

#include <cstdio>

#include "files/change_history.h"
#include "files/file_box.h"
#include "files/kept_work.h"
#include "files/load_dialog.h"
#include "files/save_flow.h"
#include "files/save_leftovers.h"
#include "files/window_title.h"
#include "macros/macro_list.h"
#include "macros/mouse_action.h"
#include "menus/menu_list.h"
#include "model/checks.h"
#include "screen/widgets.h"
#include "shell/main_screen.h"
#include "shell/undo_keys.h"

namespace mme {

namespace {

struct Region {
  int left, top, right, bottom;
  bool contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
};

constexpr Region kMenuListRegion{1, 3, 45, 11};
constexpr Region kActionRegion{50, 4, 78, 21};
constexpr Region kMacroListRegion{1, 13, 45, 21};
constexpr Region kFileRegion{55, 0, 62, 2};

// Text mode, the colour scheme and the mouse's text cursor are set; false without a driver.
bool initMouse(Editor& ed) {
  Screen& s = ed.scr;
  s.mouseFunction(0);
  if (s.mouseFn != -1) {
    s.showTextCursor();
    char message[64];
    std::snprintf(message, sizeof message, "\n\n\aCannot find %sMouse\n\a", "Ol");
    s.writeStandardOutput(message);
    return false;
  }
  // Software cursor: under the pointer the character stays and both colours invert,
  // blink and intensity cleared.
  s.mouseFn = 10;
  s.mouseButtons = 0;
  s.mouseCol = 0x77FF;
  s.mouseRow = 0x7700;
  s.mouseCall();
  return true;
}

void handleFileCompartment(Editor& ed) {
  Screen& s = ed.scr;
  s.showHints(57, 1, 4, "Disk I/O or End of Menu Editing", nullptr);
  if (s.leftClick != kClicked) return;
  s.clickCol = s.mouseCol;
  s.clickRow = s.mouseRow;
  ed.shell.documentReplaced = 0xFF;
  runFileBox(ed);
  s.confineMouse(0, 0, 79, 24, s.clickCol, s.clickRow);
  s.invertCells(57, 1, 4);
  s.restoreRect(59, 2, 11, 7, ed.shell.fileBoxSave);
  if (ed.shell.documentReplaced == 1) redrawPanels(ed);
}

}  // namespace

bool startUp(Editor& ed) {
  Screen& s = ed.scr;
  ed.shell.monochrome = s.initVideo();
  if (!initMouse(ed)) return false;
  s.keyboardFunctionFF();
  s.applyColourScheme(ed.shell.monochrome);
  initDocument(ed.doc, ed.state);
  drawMainScreen(ed);
  ed.shell.startDrive = ed.shell.currentDrive = static_cast<uint8_t>(ed.dos.getCurrentDrive());
  s.showMouse();
  ed.shell.editorRunning = 1;
  rememberSavedDocument(ed);
  startChangeHistory(ed);
  return true;
}

void openStartFile(Editor& ed, const std::string& name) {
  uint8_t area[pc::kDtaSize] = {};
  if (ed.dos.findFirst(area, name.c_str(), 0) == 0) {
    loadMenuFile(ed, name.c_str());
    redrawPanels(ed);
  } else {
    setCurrentFileName(ed, name.c_str());
    rememberSavedDocument(ed);
    // Not there, but perhaps moved aside by a save that was cut short: say where it waits.
    const std::string note = missingFileNote(name, ed.dos.leftoversOfCutSaves());
    if (!note.empty()) reportFailure(ed.scr, note.c_str());
  }
  startChangeHistory(ed);  // the file given at start is where undo stops
}

namespace {

// A message of the main screen stands until the pointer leaves the cell it stood on when the
// message came, or a button goes down; until then the poll writes no hints over it.
bool messageStands(Editor& ed) {
  ShellState& sh = ed.shell;
  const Screen& s = ed.scr;
  if (!sh.messageStands) return false;
  const bool still = s.mouseCol == sh.messageCol && s.mouseRow == sh.messageRow &&
                     s.mouseButtons == 0 && s.leftClick == kIdle && s.rightClick == kIdle;
  sh.messageStands = still;
  return still;
}

void pollRegion(Editor& ed) {
  const int col = ed.scr.mouseCol, row = ed.scr.mouseRow;
  if (kMenuListRegion.contains(col, row))
    pollMenuList(ed, false);
  else if (kActionRegion.contains(col, row))
    mouseActionPanel(ed, ed.doc.globalMouseState, PanelForm::Global);
  else if (kMacroListRegion.contains(col, row))
    macroListPanel(ed, false);
  else if (kFileRegion.contains(col, row))
    handleFileCompartment(ed);
  else
    ed.scr.showHints(0, 0, 0, nullptr, nullptr);
}

}  // namespace

void mainLoopStep(Editor& ed) {
  Screen& s = ed.scr;
  s.pollMouse();
  // Only a click can change the document: a poll that hovers costs no comparison.
  const bool clicked = s.leftClick == kClicked;
  if (!messageStands(ed)) pollRegion(ed);
  if (clicked) {
    noteChange(ed, "Edit");  // a change no command named is still a step of its own
    showWindowTitle(ed);
  }
  takeUndoKey(ed);
  checkDocument(ed.doc);
  checkEditorState(ed.doc, ed.state);
}

void startKeepingWork(Editor& ed) {
  if (bringBackKeptWork(ed)) {
    redrawPanels(ed);
    startChangeHistory(ed);  // undo stops at the work brought back, not before it
    tellWorkBroughtBack(ed);
  }
  ed.scr.afterInputActedOn([&ed] { keepWork(ed); });
}

void runMainLoop(Editor& ed) {
  try {
    while (ed.shell.editorRunning != 0) mainLoopStep(ed);
  } catch (const pc::PowerOff&) {
    keepWork(ed);  // the host is ending: what the last input did is kept too
    throw;
  }
}

void shutDown(Editor& ed) {
  Screen& s = ed.scr;
  s.setTextMode();
  ed.dos.selectDrive(ed.shell.startDrive);
  s.flushKeyboard();
}

void runEditor(pc::Machine& machine, const std::string& startFile) {
  Editor ed(machine);
  if (!startUp(ed)) return;
  if (!startFile.empty()) openStartFile(ed, startFile);
  startKeepingWork(ed);
  runMainLoop(ed);
  shutDown(ed);
}

}  // namespace mme
