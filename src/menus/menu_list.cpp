#include "menus/menu_list.h"

#include <cstring>

#include "menus/menu_commands.h"
#include "menus/option_list.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr int kCaptionRow = 4;
constexpr int kFirstSlotRow = 6;
constexpr int kSlots = 12;

bool isRealMenu(const PopupMenu* m) {
  return m != nullptr && m->next != nullptr;
}

void reportListBoundary(Screen& s) {
  flashMessage(s, "End of Menu List Boundary");
}

// The left arrow reveals later menus as long as the first column would still hold one.
void scrollLeft(Editor& ed) {
  EditorState& st = ed.state;
  if (ed.doc.menuCount - 3 > st.menuListFirst) {
    st.menuListFirst = static_cast<int16_t>(st.menuListFirst + 3);
    drawMenuList(ed);
  } else {
    reportListBoundary(ed.scr);
  }
}

void scrollRight(Editor& ed) {
  EditorState& st = ed.state;
  if (st.menuListFirst > 0) {
    st.menuListFirst = static_cast<int16_t>(st.menuListFirst - 3);
    drawMenuList(ed);
  } else {
    reportListBoundary(ed.scr);
  }
}

void rememberClickOrigin(Screen& s) {
  s.clickCol = s.mouseCol;
  s.clickRow = s.mouseRow;
}

void openAddNewMenu(Editor& ed) {
  rememberClickOrigin(ed.scr);
  ed.state.changedFlag = 0xFF;
  menuCommandBox(ed, 20, 5, MenuBoxMode::Add);
  if (ed.state.changedFlag == 1) drawMenuList(ed);
}

void pollCaption(Editor& ed, bool selectMode) {
  Screen& s = ed.scr;
  const int col = s.mouseCol;
  const bool clicked = s.leftClick == kClicked;
  ed.state.menuListHit = false;
  if (col >= 2 && col <= 4) {
    s.showStatus("Scrolling Menu List to Left", 1);
    if (clicked) scrollLeft(ed);
  } else if (col >= 42 && col <= 44) {
    s.showStatus("Scrolling Menu List to Right", 1);
    if (clicked) scrollRight(ed);
  } else if (col >= 16 && col <= 30 && !selectMode) {
    s.showHints(17, kCaptionRow, 13, "Add a New Menu Entry", nullptr);
    if (clicked) openAddNewMenu(ed);
  } else {
    s.showHints(0, 0, 0, nullptr, nullptr);
  }
}

void pollSlots(Editor& ed, bool selectMode) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  const int slot = listSlotAt(s.mouseCol, s.mouseRow, kFirstSlotRow);
  const int index = st.menuListFirst + slot;
  st.menuListHit = slot >= 0 && index < ed.doc.menuCount;
  if (!st.menuListHit) {
    s.showHints(0, 0, 0, nullptr, nullptr);
    return;
  }
  st.currentMenu = menuAt(ed.doc, index);
  const ListSlot place = listSlot(slot, kFirstSlotRow);
  s.showHints(
      place.col, place.row, 10,
      selectMode ? "Select Menu Entry ( L_Btn/Yes )" : "Menu List ( Press L_Btn for Editing )",
      st.currentMenu->title);
  if (selectMode || s.leftClick != kClicked) return;
  rememberClickOrigin(s);
  st.changedFlag = 0xFF;
  s.showHints(0, 0, 0, nullptr, nullptr);
  editMenuOptions(ed, place.col + 5, place.row + 1);
}

}  // namespace

void drawMenuListPanel(Editor& ed) {
  drawListFrame(ed.scr, 4);
  drawMenuList(ed);
}

void drawMenuList(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  PopupMenu* r = menuAt(ed.doc, ed.state.menuListFirst);
  for (int i = 0; i < kSlots; ++i) {
    const ListSlot slot = listSlot(i, kFirstSlotRow);
    const bool real = isRealMenu(r);
    drawFieldValue(s, slot.col, slot.row, real ? r->title : nullptr, 10, kFieldPlain);
    if (real) r = r->next;
  }
  s.showMouse();
}

void pollMenuList(Editor& ed, bool selectMode) {
  const int row = ed.scr.mouseRow;
  if (row == kCaptionRow) {
    pollCaption(ed, selectMode);
  } else if (row == 6 || row == 8 || row == 10) {
    pollSlots(ed, selectMode);
  } else {
    ed.state.menuListHit = false;
    ed.scr.showHints(0, 0, 0, nullptr, nullptr);
  }
}

void checkMenuTitleUnique(Editor& ed, char* title) {
  for (PopupMenu* m = ed.doc.menus.first; isRealMenu(m); m = m->next) {
    if (std::strcmp(m->title, title) != 0) continue;
    flashMessage(ed.scr, "Menu Title Duplicated");
    title[0] = '\0';
    return;
  }
}

}  // namespace mme
