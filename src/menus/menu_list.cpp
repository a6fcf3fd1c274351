#include "menus/menu_list.h"

#include <cstring>

#include "menus/menu_commands.h"
#include "menus/option_list.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr ListPanel kPanel{4, 6, "Scrolling Menu List to Left", "Scrolling Menu List to Right",
                           "End of Menu List Boundary"};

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
  ed.state.menuListHit = false;
  switch (pollScrollZones(s, kPanel, ed.state.menuListFirst, ed.doc.menuCount)) {
    case ScrollPoll::Scrolled:
      drawMenuList(ed);
      return;
    case ScrollPoll::Hovered:
      return;
    case ScrollPoll::Elsewhere:
      break;
  }
  if (isAddPlace(s.mouseCol) && !selectMode) {
    s.showHints(17, kPanel.captionRow, 13, "Add a New Menu Entry", nullptr);
    if (s.leftClick == kClicked) openAddNewMenu(ed);
  } else {
    s.showHints(0, 0, 0, nullptr, nullptr);
  }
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
  st.currentMenu = menuAt(ed.doc, hit.index);
  const ListSlot place = listSlot(hit.slot, kPanel.firstSlotRow);
  s.showHints(
      place.col, place.row, kListSlotWidth,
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
  drawListFrame(ed.scr, kPanel.captionRow);
  drawMenuList(ed);
}

void drawMenuList(Editor& ed) {
  drawListSlots(ed.scr, kPanel, menuAt(ed.doc, ed.state.menuListFirst));
}

void pollMenuList(Editor& ed, bool selectMode) {
  switch (panelRowAt(kPanel, ed.scr.mouseRow)) {
    case PanelRow::Caption:
      pollCaption(ed, selectMode);
      break;
    case PanelRow::Slots:
      pollSlots(ed, selectMode);
      break;
    case PanelRow::Other:
      ed.state.menuListHit = false;
      ed.scr.showHints(0, 0, 0, nullptr, nullptr);
      break;
  }
}

void checkMenuTitleUnique(Editor& ed, char* title) {
  for (PopupMenu* m = ed.doc.menus.first; m->next != nullptr; m = m->next) {
    if (std::strcmp(m->title, title) != 0) continue;
    flashMessage(ed.scr, "Menu Title Duplicated");
    title[0] = '\0';
    return;
  }
}

}  // namespace mme
