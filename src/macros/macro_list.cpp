/*
 * Turns the pointer's cell into an entry of the macro list, shows its hint and, on a click, opens
 * the macro's command box. Each poll clears macroListHit, lets pollListPanel sort out what
 * happened, and sets the hit and currentMacro again when the pointer is on a filled slot. In
 * select mode a click opens nothing, so those two fields are the result.
 */
#include "macros/macro_list.h"

#include "macros/macro_commands.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr ListPanel kPanel{.captionRow = 14,
                           .firstSlotRow = 16,
                           .scrollLeftHint = "Scrolling Macro List to Left",
                           .scrollRightHint = "Scrolling Macro List to Right",
                           .boundaryMessage = "End of Macro List Boundary",
                           .addHint = "Add a New Macro Entry"};

// A click opens a box from the pointer cell, which the box returns the pointer to.
void openBox(Editor& ed, int x, int y, MacroBoxMode mode) {
  Screen& s = ed.scr;
  s.clickCol = s.mouseCol;
  s.clickRow = s.mouseRow;
  // Written before the box opens, so that a 1 left by an earlier command does not carry over into
  // this one.
  ed.state.changedFlag = 0xFF;
  macroCommands(ed, x, y, mode);
}

void pollEntries(Editor& ed, bool selectMode) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  const ListHit hit =
      listHitAt(kPanel, s.mouseCol, s.mouseRow, st.macroListFirst, ed.doc.macroCount);
  st.macroListHit = hit.slot >= 0;
  if (!st.macroListHit) {
    s.showHints(0, 0, 0, nullptr, nullptr);
    return;
  }
  // Moving off the slots leaves the last macro here, so currentMacro counts as pointed at only
  // while macroListHit is true.
  st.currentMacro = macroAt(ed.doc, hit.index);
  const ListSlot at = listSlot(hit.slot, kPanel.firstSlotRow);
  s.showHints(
      at.col, at.row, kListSlotWidth,
      selectMode ? "Select Macro Entry ( L_Btn/Yes )" : "Macro List ( Press L_Btn for Editing )",
      st.currentMacro->title);
  if (!selectMode && s.leftClick == kClicked)
    openBox(ed, at.col + 2, at.row + 1, MacroBoxMode::Edit);
}

}  // namespace

void drawMacroListPanel(Editor& ed) {
  Screen& s = ed.scr;
  drawListFrame(s, kPanel.captionRow);
  s.writeText(18, kPanel.captionRow, "Macro  List", 1, s.attrPanel);
  s.writeText(0, 24, "Status :", 1, s.attrStatus);
  s.writeText(8, 24, " ", 72, s.attrStatus);
  drawMacroList(ed);
}

void drawMacroList(Editor& ed) {
  drawListSlots(ed.scr, kPanel, macroAt(ed.doc, ed.state.macroListFirst));
}

void macroListPanel(Editor& ed, bool selectMode) {
  // Only the slots branch sets the hit, so a poll that scrolls or adds ends with it false.
  ed.state.macroListHit = false;
  switch (pollListPanel(ed.scr, kPanel, ed.state.macroListFirst, ed.doc.macroCount, selectMode)) {
    case ListPoll::OnSlots:
      pollEntries(ed, selectMode);
      break;
    case ListPoll::Scrolled:
      drawMacroList(ed);
      break;
    case ListPoll::AddClicked:
      openBox(ed, 20, 15, MacroBoxMode::Add);
      break;
    case ListPoll::Done:
      break;
  }
}

}  // namespace mme
