/*
 * Runs the File box as a polling loop: each pass reads the mouse, and the row it stands on selects
 * the item whose hint is shown and, on a left click, whose action runs. A right click, a load that
 * replaced the document, Abort and Quit leave the box; Save and a refused question keep it open.
 */
#include "files/file_box.h"

#include "files/change_history.h"
#include "files/kept_work.h"
#include "files/load_dialog.h"
#include "files/save_flow.h"
#include "files/window_title.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

constexpr int kBoxCol = 59;
constexpr int kBarCol = 61;
constexpr int kBarLength = 5;

// The values are screen rows: the box's frame starts on row 2, so Load stands on row 3, and
// runFileBox can switch on the mouse row directly.
enum Command { kLoad = 3, kSave = 4, kAbort = 5, kQuit = 6 };

void drawFileBox(Screen& s) {
  const char* const lines[] = {"╔═══════╗"_cp437, "║ Load  ║"_cp437, "║ Save  ║"_cp437,
                               "║ Abort ║"_cp437, "║ Quit  ║"_cp437, "╚═══════╝"_cp437};
  int row = 2;
  for (const char* line : lines) s.writeText(kBoxCol, row++, line, 1, s.attrCommandBox);
}

void confineToBox(Screen& s) {
  s.confineMouse(60, 3, 68, 6, 60, 3);
}

}  // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the box's polling loop with its items
void runFileBox(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  s.invertCells(57, 1, 4);
  s.saveRect(kBoxCol, 2, 11, 7, ed.shell.fileBoxSave);
  drawFileBox(s);
  confineToBox(s);
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) {
      s.showMouse();
      return;
    }
    const bool clicked = s.leftClick == kClicked;
    switch (s.mouseRow) {
      case kLoad:
        s.showHints(kBarCol, kLoad, kBarLength, "Load Menu Data from Disk", nullptr);
        if (!clicked) break;
        s.showHints(0, 0, 0, nullptr, nullptr);
        s.invertCells(kBarCol, kLoad, kBarLength);
        loadMenuData(ed);
        if (ed.shell.documentReplaced == 1) {
          s.showMouse();
          return;
        }
        s.invertCells(kBarCol, kLoad, kBarLength);
        confineToBox(s);
        break;
      case kSave:
        s.showHints(kBarCol, kSave, kBarLength, "Save Menu Data to Disk", nullptr);
        if (!clicked) break;
        s.showHints(0, 0, 0, nullptr, nullptr);
        s.invertCells(kBarCol, kSave, kBarLength);
        saveMenuData(ed);
        s.invertCells(kBarCol, kSave, kBarLength);
        break;
      case kAbort:
        s.showHints(kBarCol, kAbort, kBarLength, "Abort Current Menu Data", nullptr);
        if (!clicked) break;
        if (!ask(s, "Are You Sure ? (L_Btn/YES)", true)) break;
        clearDocument(ed.doc, ed.state);
        drawTitleFileName(ed);  // the field is blank again, as the name is
        rememberSavedDocument(ed);
        // The history takes the document, the file name and the saved content as they stand now,
        // so this must follow the clearing and the remembering above.
        noteReplacement(ed, "Abort");
        ed.shell.documentReplaced = 1;
        s.showMouse();
        return;
      case kQuit:
        s.showHints(kBarCol, kQuit, kBarLength, "Exit Menu Editor", nullptr);
        if (!clicked) break;
        if (!ask(s, "Are You Sure ? ( L_Btn/Yes )", false)) break;
        // Cleared before the kept work is discarded: keepWork does nothing once this is 0, so the
        // work given up is not kept again.
        ed.shell.editorRunning = 0;
        discardKeptWork(ed);
        return;
      default:
        break;
    }
  }
}

}  // namespace mme
