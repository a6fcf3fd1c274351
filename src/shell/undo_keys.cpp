/*
 * Takes a waiting undo or redo key from the keyboard buffer, walks the change history one step,
 * and redraws what depends on the document.
 */
#include "shell/undo_keys.h"

#include <array>
#include <optional>
#include <string>

#include "files/change_history.h"
#include "files/save_flow.h"
#include "files/window_title.h"
#include "pc/key_codes.h"
#include "screen/editor.h"
#include "screen/widgets.h"
#include "shell/main_screen.h"

namespace mme {

namespace {

// Control codes follow the alphabet: Y is letter 25, Z letter 26.
constexpr int kCtrlY = 25;
constexpr int kCtrlZ = 26;
constexpr std::array<int, 3> kUndoKeys = {pc::kAltBackspace, kCtrlY, kCtrlZ};

bool isRedo(const pc::Keystroke& key) {
  // Shift turns either undo key into redo; Ctrl+Y needs none.
  return key.code == kCtrlY || key.shift;
}

void showWalked(Editor& ed, const char* verb, const std::string& step) {
  Screen& s = ed.scr;
  // The highlight comes off before the panels under it are drawn again.
  s.showHints(0, 0, 0, nullptr, nullptr);
  redrawPanels(ed);
  drawTitleFileName(ed);
  showWindowTitle(ed);
  const std::string message = std::string(verb) + ": " + step;
  s.showStatus(message.c_str(), 1);  // cut to the zone's width
  // Noting the pointer's cell lets the main loop hold back its hints, which would overwrite the
  // message on the next pass.
  ed.shell.messageStands = true;
  ed.shell.messageCol = s.mouseCol;
  ed.shell.messageRow = s.mouseRow;
}

}  // namespace

void takeUndoKey(Editor& ed) {
  const std::optional<pc::Keystroke> key = ed.scr.takeKey(kUndoKeys);
  if (!key) return;
  const bool redo = isRedo(*key);
  const std::optional<std::string> step = redo ? redoChange(ed) : undoChange(ed);
  if (!step) {
    flashMessage(ed.scr, redo ? "Nothing to Redo" : "Nothing to Undo");
    return;
  }
  showWalked(ed, redo ? "Redo" : "Undo", *step);
}

}  // namespace mme
