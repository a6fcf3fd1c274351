/*
 * Shows the menu titles in slots and turns the pointer's cell into the current menu. A poll clears
 * menuListHit, then scrolls, opens the Add New Menu box, or handles the slot under the pointer.
 * Outside select mode a click on a slot opens the menu's option editor, while in select mode the
 * poll only reports through menuListHit and currentMenu.
 */
#include "menus/menu_list.h"

#include <cstring>

#include "menus/menu_commands.h"
#include "menus/option_list.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr ListPanel kPanel{.captionRow = 4,
                           .firstSlotRow = 6,
                           .scrollLeftHint = "Scrolling Menu List to Left",
                           .scrollRightHint = "Scrolling Menu List to Right",
                           .boundaryMessage = "End of Menu List Boundary",
                           .addHint = "Add a New Menu Entry"};

void rememberClickOrigin(Screen& s) {
  // The Add New Menu box puts the pointer back on this cell when it closes.
  s.clickCol = s.mouseCol;
  s.clickRow = s.mouseRow;
}

void openAddNewMenu(Editor& ed) {
  rememberClickOrigin(ed.scr);
  // Must differ from 1 before the box opens: the box polls only while it does, and the redraw
  // below relies on a 1 set by the command.
  ed.state.changedFlag = 0xFF;
  menuCommandBox(ed, 20, 5, MenuBoxMode::Add);
  if (ed.state.changedFlag == 1) drawMenuList(ed);
}

void pollSlots(Editor& ed, bool selectMode) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  const ListHit hit = listHitAt(kPanel, s.mouseCol, s.mouseRow, st.menuListFirst, ed.doc.menuCount);
  st.menuListHit = hit.slot >= 0;
  if (!st.menuListHit) {
    s.showHints(0, 0, 0, nullptr, nullptr);
    return;
  }
  // Keeps its value when the pointer leaves the slots, so it goes together with menuListHit.
  st.currentMenu = menuAt(ed.doc, hit.index);
  const ListSlot place = listSlot(hit.slot, kPanel.firstSlotRow);
  s.showHints(
      place.col, place.row, kListSlotWidth,
      selectMode ? "Select Menu Entry ( L_Btn/Yes )" : "Menu List ( Press L_Btn for Editing )",
      st.currentMenu->title);
  if (selectMode || s.leftClick != kClicked) return;
  rememberClickOrigin(s);
  st.changedFlag = 0xFF;
  // Clears the slot's hint before the option editor takes over the screen.
  s.showHints(0, 0, 0, nullptr, nullptr);
  editMenuOptions(ed, place.col + 5, place.row + 1);
}

}  // namespace

void drawMenuListPanel(Editor& ed) {
  drawListFrame(ed.scr, kPanel.captionRow);
  drawMenuList(ed);
}

void drawMenuList(Editor& ed) {
  drawListSlots(ed.scr, kPanel, menuAt(ed.doc, ed.state.menuListFirst));
}

void pollMenuList(Editor& ed, bool selectMode) {
  ed.state.menuListHit = false;
  switch (pollListPanel(ed.scr, kPanel, ed.state.menuListFirst, ed.doc.menuCount, selectMode)) {
    case ListPoll::OnSlots:
      pollSlots(ed, selectMode);
      break;
    case ListPoll::Scrolled:
      drawMenuList(ed);
      break;
    case ListPoll::AddClicked:
      openAddNewMenu(ed);
      break;
    case ListPoll::Done:
      break;
  }
}

void checkMenuTitleUnique(Editor& ed, char* title) {
  // The last record is the empty one for the next menu and is not compared. The list therefore has
  // at least that record, and the loop reads `first` without a null check.
  for (PopupMenu* m = ed.doc.menus.first; m->next != nullptr; m = m->next) {
    // An exact comparison: "Edit" and "EDIT" are different titles.
    if (std::strcmp(m->title, title) != 0) continue;
    flashMessage(ed.scr, "Menu Title Duplicated");
    title[0] = '\0';
    return;
  }
}

}  // namespace mme
