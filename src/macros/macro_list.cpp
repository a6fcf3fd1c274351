#include "macros/macro_list.h"

#include "macros/macro_commands.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr int kCaptionRow = 14;
constexpr int kFirstEntryRow = 16;

void reportBoundary(Screen& s) {
  flashMessage(s, "End of Macro List Boundary");
}

// A click opens a box from the pointer cell, which the box returns the pointer to.
void openBox(Editor& ed, int x, int y, MacroBoxMode mode) {
  Screen& s = ed.scr;
  s.clickCol = s.mouseCol;
  s.clickRow = s.mouseRow;
  ed.state.changedFlag = 0xFF;
  macroCommands(ed, x, y, mode);
}

void pollCaption(Editor& ed, bool selectMode) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  const int col = s.mouseCol;
  const bool click = s.leftClick == kClicked;
  st.macroListHit = false;
  if (col >= 2 && col <= 4) {
    s.showStatus("Scrolling Macro List to Left", 1);
    if (!click) return;
    if (ed.doc.macroCount - 3 > st.macroListFirst) {
      st.macroListFirst += 3;
      drawMacroList(ed);
    } else {
      reportBoundary(s);
    }
  } else if (col >= 42 && col <= 44) {
    s.showStatus("Scrolling Macro List to Right", 1);
    if (!click) return;
    if (st.macroListFirst > 0) {
      st.macroListFirst -= 3;
      drawMacroList(ed);
    } else {
      reportBoundary(s);
    }
  } else if (!selectMode && col >= 16 && col <= 30) {
    s.showHints(17, kCaptionRow, 13, "Add a New Macro Entry", nullptr);
    if (click) openBox(ed, 20, 15, MacroBoxMode::Add);
  } else {
    s.showHints(0, 0, 0, nullptr, nullptr);
  }
}

void pollEntries(Editor& ed, bool selectMode) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  const int row = s.mouseRow;
  const int slot = listSlotAt(s.mouseCol, row, kFirstEntryRow);
  const int index = slot < 0 ? -1 : st.macroListFirst + slot;
  if (index < 0 || index >= ed.doc.macroCount) {
    st.macroListHit = false;
    s.showHints(0, 0, 0, nullptr, nullptr);
    return;
  }
  st.currentMacro = macroAt(ed.doc, index);
  st.macroListHit = true;
  const ListSlot at = listSlot(slot, kFirstEntryRow);
  s.showHints(
      at.col, row, 10,
      selectMode ? "Select Macro Entry ( L_Btn/Yes )" : "Macro List ( Press L_Btn for Editing )",
      st.currentMacro->title);
  if (!selectMode && s.leftClick == kClicked) openBox(ed, at.col + 2, row + 1, MacroBoxMode::Edit);
}

}  // namespace

void drawMacroListPanel(Editor& ed) {
  Screen& s = ed.scr;
  drawListFrame(s, 14);
  s.writeText(18, 14, "Macro  List", 1, s.attrPanel);
  s.writeText(0, 24, "Status :", 1, s.attrStatus);
  s.writeText(8, 24, " ", 72, s.attrStatus);
  drawMacroList(ed);
}

void drawMacroList(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  Macro* r = macroAt(ed.doc, ed.state.macroListFirst);
  for (int i = 0; i < 12; ++i) {
    const ListSlot slot = listSlot(i, kFirstEntryRow);
    const bool real = r != nullptr && r->next != nullptr;
    drawFieldValue(s, slot.col, slot.row, real ? r->title : nullptr, 10, kFieldPlain);
    if (real) r = r->next;
  }
  s.showMouse();
}

void macroListPanel(Editor& ed, bool selectMode) {
  const int row = ed.scr.mouseRow;
  if (row == kCaptionRow) {
    pollCaption(ed, selectMode);
  } else if (row == kFirstEntryRow || row == kFirstEntryRow + 2 || row == kFirstEntryRow + 4) {
    pollEntries(ed, selectMode);
  } else {
    ed.state.macroListHit = false;
    ed.scr.showHints(0, 0, 0, nullptr, nullptr);
  }
}

}  // namespace mme
