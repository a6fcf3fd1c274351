/*
 * Runs the commands on a whole pop-up menu: add, rename, erase, and set its location and colours.
 * menuCommandBox polls the mouse until a command sets changedFlag to 1 or the user right-clicks,
 * then puts back the screen it covered. The commands other than add work on currentMenu, which
 * must be set before the box opens. Changes to the menu data are noted in the change history under
 * a short step name.
 */
#include "menus/menu_commands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/change_history.h"
#include "macros/mouse_action.h"
#include "menus/menu_list.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/list_panel.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

// Every box and the dialog save the same area under their corner.
constexpr int kBoxSaveWidth = 17;
// The boxes here have at most five lines, and the widest, Add New Menu, takes 16 cells.
constexpr int kBoxSaveHeight = 5;
using BoxSave = std::array<pc::Cell, size_t{kBoxSaveWidth} * kBoxSaveHeight>;

constexpr const char* kAddBoxLines[] = {"╔══════════════╗"_cp437, "║ Add New Menu ║"_cp437,
                                        "╚══════════════╝"_cp437};
constexpr const char* kMenuBoxLines[] = {"╔════════╗"_cp437, "║ Rename ║"_cp437, "║ Erase  ║"_cp437,
                                         "║ Attr.  ║"_cp437, "╚════════╝"_cp437};
constexpr const char* kAttributeDialogLines[] = {"╔═════════════╗"_cp437, "║ X_Loc:      ║"_cp437,
                                                 "║ Y_Loc:      ║"_cp437, "║ Video:      ║"_cp437,
                                                 "╚═════════════╝"_cp437};

constexpr int kLastEntryCol = 68;  // an entry box is 12 cells wide

template <size_t N>
void drawLines(Screen& s, int col, int row, const char* const (&lines)[N], int attr) {
  // N comes from the array, so a box's height always follows its table of lines.
  for (size_t i = 0; i < N; ++i) s.writeText(col, row + static_cast<int>(i), lines[i], 1, attr);
}

void addMenu(Editor& ed, int col, int row) {
  MenuData& doc = ed.doc;
  EntryBoxSave save;
  // The title is typed straight into the empty last record, which becomes a real menu only through
  // appendMenu. The check for duplicates stops before that record, so the title is not compared
  // with itself.
  char* title = doc.menus.last->title;
  editText(ed.scr, col + 5, row + 2, "Menu", title, 0, save);
  checkMenuTitleUnique(ed, title);
  // Nothing typed or a duplicate: changedFlag stays 0xFF and the box remains open for another try.
  if (title[0] == '\0') return;
  const PopupMenu* added = appendMenu(doc);
  EditorState& st = ed.state;
  showAddedEntry(st.menuListFirst, doc.menuCount);
  st.changedFlag = 1;
  noteChange(ed, "Add menu", *added);
}

void renameMenu(Editor& ed, int col, int row) {
  EntryBoxSave save;
  // A buffer of its own, so the menu keeps its title when the entry is left empty or refused. The
  // check covers the current menu too: typing its present title again counts as a duplicate.
  char title[kTitleSize] = {};
  editText(ed.scr, col + 5, row + 2, "Menu", title, 0, save);
  checkMenuTitleUnique(ed, title);
  if (title[0] == '\0') return;
  PopupMenu* menu = ed.state.currentMenu;
  // Built before setTitle, while the old title can still be read.
  const std::string step = std::string("Rename menu ") + menu->title + " to " + title;
  setTitle(menu->title, title);
  ed.state.changedFlag = 1;
  noteChange(ed, step);
  // The option list editor redraws the Pre-Defined Action values once the screen under its
  // boxes is back, so that the new title shows.
  releaseTarget(ed.doc, menu, false);
}

// Unlinks and discards the current menu; nothing may go on naming it.
void eraseCurrentMenu(Editor& ed) {
  // Copies the title while the menu still exists; the step is noted after the erase.
  const std::string step = std::string("Erase menu ") + ed.state.currentMenu->title;
  eraseMenu(ed.doc, ed.state.currentMenu);  // the values are redrawn when the boxes are gone
  noteChange(ed, step);
  ed.state.currentMenu = nullptr;
  // The current option may belong to the erased menu, so it goes too.
  ed.state.currentOption = nullptr;
  // Ends the loop of menuCommandBox before its next pass, which would read the title through
  // currentMenu, now null.
  ed.state.changedFlag = 1;
}

bool askAndEraseMenu(Editor& ed) {
  Screen& s = ed.scr;
  // A refusal leaves changedFlag alone, so the command box stays open.
  if (!ask(s, "Are You Sure ? (L_Btn/Yes)", true)) return false;
  eraseCurrentMenu(ed);
  return true;
}

void setMenuAttributes(Editor& ed, int col, int row) {
  Screen& s = ed.scr;
  // Keeps the "Attr." bar lit while the dialog is open; the second call on the same cells turns it
  // off.
  s.invertCells(col + 2, row + 3, 6);
  editMenuAttributes(ed, col + 6, row + 4);
  s.invertCells(col + 2, row + 3, 6);
  // Set even when the dialog ends without an entry, so the command box closes along with it.
  ed.state.changedFlag = 1;
}

struct MenuItem {
  const char* hint;
  int length;
};

constexpr MenuItem kAddItem{"Add a New Menu", 13};
// In the order of the box's rows: the index is the pointer's row counted from the first line, and
// menuCommandBox picks the command by it.
constexpr MenuItem kMenuItems[] = {
    {"Redefine Pop_Up Menu's Title", 6},
    {"Erase this Pop_Up Menu", 6},
    {"Modify Pop_Up Menu Attribute", 6},
};

// A row of the dialog: the entry accepts 0 to max and stores it through the member pointer. 79 and
// 24 are the last column and row of the screen, 255 the largest attribute byte.
struct AttributeItem {
  const char* hint;
  const char* label;
  int max;
  int16_t PopupMenu::*field;
  const char* step;  // what undo and redo call the change
};

constexpr AttributeItem kAttributeItems[] = {
    {"Set Left-Up X Location of Pop-Up Menu", "X_LOC", 79, &PopupMenu::x, "Move menu"},
    {"Set Left-Up Y Location of Pop-Up Menu", "Y_LOC", 24, &PopupMenu::y, "Move menu"},
    {"Set Video Attribute of Pop-Up Menu", "VIDEO", 255, &PopupMenu::attribute, "Video of menu"},
};

void formatValue(char (&text)[8], int value) {
  // Right-aligned in four cells, so a shorter number wipes out a longer one: 7 gives three spaces
  // and the digit.
  std::snprintf(text, sizeof text, "%4d", value);
}

}  // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the box's polling loop with its items
int menuCommandBox(Editor& ed, int col, int row, MenuBoxMode mode) {
  Screen& s = ed.scr;
  const bool add = mode == MenuBoxMode::Add;
  int result = 0;
  s.hideMouse();
  // The width is taken now: after an erase there is no menu left to ask.
  const int width = add ? 13 : ed.state.currentMenu->popupWidth;
  // The cells to light lie in the row above the box. For the Add box opened at column 20 they are
  // the 13 from column 17; for a menu they are the popupWidth cells that end just left of the box.
  const int markCol = add ? col - 3 : col - width;
  s.invertCells(markCol, row - 1, width);
  BoxSave save;
  s.saveRect(col, row, kBoxSaveWidth, kBoxSaveHeight, save);
  if (add)
    drawLines(s, col, row, kAddBoxLines, s.attrCommandBox);
  else
    drawLines(s, col, row, kMenuBoxLines, s.attrCommandBox);
  // Over the whole bar of the item: "Add New Menu" is longer than the menu's commands.
  const int right = add ? col + 2 + kAddItem.length - 1 : col + 8;
  s.confineMouse(col + 1, row + 1, right, add ? row + 1 : row + 3, col + 1, row + 1);
  ed.state.changedFlag = 0xFF;
  // A right click leaves the loop with the flag still 0xFF, which tells the opener that nothing
  // was changed.
  while (ed.state.changedFlag != 1) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    // The row under the top border is item 0, so with the box at row 5 a pointer on row 7 gives
    // item 1.
    const int item = s.mouseRow - row - 1;
    const bool clicked = s.leftClick == kClicked;
    if (add) {
      if (item != 0) continue;
      s.showHints(col + 2, row + 1, kAddItem.length, kAddItem.hint, nullptr);
      if (clicked) addMenu(ed, col, row);
      continue;
    }
    if (item < 0 || item > 2) continue;
    s.showHints(col + 2, row + 1 + item, kMenuItems[item].length, kMenuItems[item].hint,
                ed.state.currentMenu->title);
    if (!clicked) continue;
    // When the user declines the erase, the chain goes on to the last test, which fails for item
    // 1, so nothing happens.
    if (item == 0)
      renameMenu(ed, col, row);
    else if (item == 1 && askAndEraseMenu(ed))
      result = -1;
    else if (item == 2)
      setMenuAttributes(ed, col, row);
  }
  s.showHints(0, 0, 0, nullptr, nullptr);
  // Only the Add box gives the pointer the whole screen again and returns it to the clicked cell;
  // in menu mode its range is left as the box set it.
  if (add) s.confineMouse(0, 0, 79, 24, s.clickCol, s.clickRow);
  s.restoreRect(col, row, kBoxSaveWidth, kBoxSaveHeight, save);
  // The same cells and width as at the start, which turns the marking off.
  s.invertCells(markCol, row - 1, width);
  s.showMouse();
  return result;
}

void editMenuAttributes(Editor& ed, int col, int row) {
  Screen& s = ed.scr;
  PopupMenu& menu = *ed.state.currentMenu;
  s.showHints(0, 0, 0, nullptr, nullptr);
  // The dialog is 15 cells wide, so from column 65 it ends exactly at column 79.
  col = std::min(col, 65);
  BoxSave save;
  s.saveRect(col, row, kBoxSaveWidth, kBoxSaveHeight, save);
  drawLines(s, col, row, kAttributeDialogLines, s.attrDetailBox);
  drawMenuAttributeValues(ed, col, row);
  s.confineMouse(col + 1, row + 1, col + 13, row + 3, col + 1, row + 1);
  // The number entry opens right of the dialog, moved left where it would leave the screen.
  const int entryCol = std::min(col + 13, kLastEntryCol);
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    const int item = s.mouseRow - row - 1;
    if (item < 0 || item > 2) continue;
    const AttributeItem& a = kAttributeItems[item];
    char value[8];
    formatValue(value, menu.*a.field);
    s.showHints(col + 9, row + 1 + item, 4, a.hint, value);
    if (s.leftClick != kClicked) continue;
    EntryBoxSave entrySave;
    int16_t entered = -1;
    // Opens one row below the item. With the dialog at column 40 the entry starts at 53; at column
    // 65 it would start at 78 and is moved to 68.
    editNumber(s, entryCol, row + 2 + item, a.label, entered, a.max, 0, entrySave);
    // -1 is below the minimum of 0, so it still stands only when no number was entered.
    if (entered == -1) continue;
    menu.*a.field = entered;
    // A new X or Y may have to be corrected, so the values are redrawn afterwards and show what
    // was really stored. A video value does not touch the location.
    if (a.field != &PopupMenu::attribute) clampMenuLocation(menu);
    drawMenuAttributeValues(ed, col, row);
    ed.state.changedFlag = 1;
    noteChange(ed, a.step, menu);
  }
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.restoreRect(col, row, kBoxSaveWidth, kBoxSaveHeight, save);
}

// Takes the corner of the dialog as drawn, after editMenuAttributes has limited its column.
void drawMenuAttributeValues(Editor& ed, int col, int row) {
  Screen& s = ed.scr;
  const PopupMenu& menu = *ed.state.currentMenu;
  s.showHints(0, 0, 0, nullptr, nullptr);
  char value[8];
  formatValue(value, menu.x);
  s.writeText(col + 9, row + 1, value, 1, s.attrDetailBox);
  formatValue(value, menu.y);
  s.writeText(col + 9, row + 2, value, 1, s.attrDetailBox);
  // The video attribute is shown in itself, so the user sees the pop-up's colours.
  formatValue(value, menu.attribute);
  s.writeText(col + 9, row + 3, value, 1, menu.attribute);
}

void measurePopup(PopupMenu& menu) {
  int width = static_cast<int>(strnlen(menu.title, kMaxTitle));
  // The last option record is an empty one kept for adding, so the loop stops before it; a null
  // list is passed over as well. A title of 4 characters with options of 5 and 9 gives a width of
  // 9.
  for (const MenuOption* o = menu.firstOption; o != nullptr && o->next != nullptr; o = o->next)
    width = std::max(width, static_cast<int>(strnlen(o->title, kMaxTitle)));
  // Stored before the location is corrected, as clampMenuLocation gets nothing but the menu to
  // work from.
  menu.popupWidth = static_cast<int16_t>(width);
  clampMenuLocation(menu);
}

}  // namespace mme
