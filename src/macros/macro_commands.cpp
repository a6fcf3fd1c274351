/*
 * Runs the small command box of the macro list: either one item that adds a macro, or three that
 * act on the current one. macroCommands saves the cells under the box, then polls the mouse and
 * hands its row to runItem, which shows the hint and, on a click, runs the command. A command that
 * returns true closes the box, as a right click does; false leaves it open. New and changed titles
 * alike are typed into the list's last record, which has to be empty between commands.
 */
#include "macros/macro_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "files/change_history.h"
#include "macros/key_recorder.h"
#include "macros/macro_list.h"
#include "macros/mouse_action.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

// One saved area serves both boxes: the Add box is 17 columns by 3 rows, the command box 10 by 5.
constexpr int kBoxWidth = 17;
constexpr int kBoxHeight = 6;
// Six rows from here end at row 22 of 0 to 24: for y = 20 the box opens at 17 instead.
constexpr int kLowestTop = 17;
constexpr int kAddBarLength = 13;

// The cells the box belongs to, lit while it is open: the entry, or the caption's Add place.
struct Mark {
  int col, row, length;
};

struct MacroBox {
  Editor& ed;
  Screen& s;
  // The frame starts at x + 4; `top` can lie above the row the caller gave.
  int x, top;
  MacroBoxMode mode;
  std::array<pc::Cell, size_t{kBoxWidth} * kBoxHeight> save{};
  EntryBoxSave entrySave{};

  void draw();
  // Over the whole bar of each item: "Add New Macro" is longer than the macro's commands.
  void confine() {
    const bool adds = mode == MacroBoxMode::Add;
    const int right = adds ? x + 6 + kAddBarLength - 1 : x + 12;
    s.confineMouse(x + 5, top + 1, right, adds ? top + 1 : top + 3, x + 5, top + 1);
  }
  bool runItem(int row);  // true when the box is to close
  bool add();
  bool modify();
  bool rename();
  bool erase();
  bool enterTitle(int row);
};

void MacroBox::draw() {
  const int a = s.attrCommandBox;
  const int col = x + 4;
  if (mode == MacroBoxMode::Add) {
    s.writeText(col, top, "╔═══════════════╗"_cp437, 1, a);
    s.writeText(col, top + 1, "║ Add New Macro ║"_cp437, 1, a);
    s.writeText(col, top + 2, "╚═══════════════╝"_cp437, 1, a);
    return;
  }
  s.writeText(col, top, "╔════════╗"_cp437, 1, a);
  s.writeText(col, top + 1, "║ Modify ║"_cp437, 1, a);
  s.writeText(col, top + 2, "║ Rename ║"_cp437, 1, a);
  s.writeText(col, top + 3, "║ Erase  ║"_cp437, 1, a);
  s.writeText(col, top + 4, "╚════════╝"_cp437, 1, a);
}

// Called on every poll: resting on an item only shows its hint, and the command runs on a click.
// Outside Add mode the current macro must be set, as its title is part of the hint.
bool MacroBox::runItem(int row) {
  const bool click = s.leftClick == kClicked;
  Macro* m = ed.state.currentMacro;
  if (mode == MacroBoxMode::Add) {
    if (row != top + 1) return false;
    s.showHints(x + 6, top + 1, kAddBarLength, "Add a New Macro", nullptr);
    return click && add();
  }
  if (row == top + 1) {
    s.showHints(x + 6, top + 1, 6, "Modify Macro", m->title);
    return click && modify();
  }
  if (row == top + 2) {
    s.showHints(x + 6, top + 2, 6, "Redefine Macro's Title", m->title);
    return click && rename();
  }
  if (row == top + 3) {
    s.showHints(x + 6, top + 3, 6, "Erase this Macro", m->title);
    return click && erase();
  }
  return false;
}

// The title goes into the empty last record; false when it came back empty.
bool MacroBox::enterTitle(int row) {
  editText(s, x + 10, row, "Macro", ed.doc.macros.last->title, 0, entrySave);
  // A duplicate title is emptied here, so the test below covers a refused title as well as one not
  // entered.
  checkMacroTitle(ed);
  return ed.doc.macros.last->title[0] != '\0';
}

bool MacroBox::add() {
  if (!enterTitle(top + 2)) return false;
  const Macro* added = appendMacro(ed.doc);
  showAddedEntry(ed.state.macroListFirst, ed.doc.macroCount);
  ed.state.changedFlag = 1;
  noteChange(ed, "Add macro", *added);
  return true;
}

bool MacroBox::modify() {
  recordKeys(s, ed.state.currentMacro->seq);
  noteChange(ed, "Keys of macro", *ed.state.currentMacro);
  // The recorder leaves the mouse confined to its own window, and this box stays open, so its
  // range is set again.
  confine();
  return false;
}

bool MacroBox::rename() {
  if (!enterTitle(top + 3)) return false;
  Macro* m = ed.state.currentMacro;
  char(&entered)[kTitleSize] = ed.doc.macros.last->title;
  // Built before setTitle overwrites the old title, which the step names.
  const std::string step = std::string("Rename macro ") + m->title + " to " + entered;
  setTitle(m->title, entered);
  std::fill(std::begin(entered), std::end(entered), '\0');  // the empty record stays empty
  if (releaseTarget(ed.doc, m, false))
    drawActionValues(ed, PanelForm::Global, ed.doc.globalMouseState);
  ed.state.changedFlag = 1;
  noteChange(ed, step);
  return true;
}

int indexOf(const MenuData& doc, const Macro* macro) {
  int index = 0;
  // `macro` must be in the list: the walk ends only on reaching it.
  for (const Macro* m = doc.macros.first; m != macro; m = m->next) ++index;
  return index;
}

bool MacroBox::erase() {
  Macro* m = ed.state.currentMacro;
  // Position decides, not title: the first kReservedMacros records stay.
  if (indexOf(ed.doc, m) < kReservedMacros) {
    s.showStatus("This Macro is Reserved, Cannot Erase", 1);
    beepPause(s);
    return false;
  }
  if (!ask(s, "Are You Sure ? (L_Btn/YES)", true)) return false;
  // The title is copied while the record still exists.
  const std::string step = std::string("Erase macro ") + m->title;
  if (eraseMacro(ed.doc, m)) drawActionValues(ed, PanelForm::Global, ed.doc.globalMouseState);
  noteChange(ed, step);
  ed.state.currentMacro = nullptr;  // nothing may read the erased record
  ed.state.changedFlag = 1;
  // The box has to close: a further runItem would read the title through the null current macro.
  return true;
}

}  // namespace

void macroCommands(Editor& ed, int x, int y, MacroBoxMode mode) {
  Screen& s = ed.scr;
  MacroBox box{ed, s, x, std::min(y, kLowestTop), mode};
  // The mark follows y, the entry's own row, even when the box was moved up.
  const Mark mark = mode == MacroBoxMode::Add ? Mark{x - 3, y - 1, 13} : Mark{x - 2, y - 1, 10};
  s.hideMouse();
  // The bar is taken off and the same cells marked, so that they stay lit under the
  // confinement, which clears the bar.
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.invertCells(mark.col, mark.row, mark.length);
  s.saveRect(x + 4, box.top, kBoxWidth, kBoxHeight, box.save);
  box.draw();
  box.confine();
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    if (box.runItem(s.mouseRow)) break;
  }
  s.confineMouse(0, 0, 79, 24, s.clickCol, s.clickRow);
  s.restoreRect(x + 4, box.top, kBoxWidth, kBoxHeight, box.save);
  s.showHints(0, 0, 0, nullptr, nullptr);
  // Inverting the same cells a second time puts them back.
  s.invertCells(mark.col, mark.row, mark.length);
  if (ed.state.changedFlag == 1) drawMacroList(ed);
  s.showMouse();
}

void checkMacroTitle(Editor& ed) {
  char* entered = ed.doc.macros.last->title;
  if (entered[0] == '\0') return;
  // Stops before the last record, which holds the entered title and would match itself. A macro
  // being renamed is compared too, so its present title counts as a duplicate.
  for (const Macro* m = ed.doc.macros.first; m->next != nullptr; m = m->next) {
    if (std::strcmp(m->title, entered) != 0) continue;
    flashMessage(ed.scr, "Macro Title Duplicated");
    entered[0] = '\0';
    return;
  }
}

}  // namespace mme
