/*
 * Lets the user edit the current menu's options on a drawn copy of its pop-up. editMenuOptions
 * draws the copy, polls the mouse and opens a command box for the clicked row; optionCommandBox
 * runs the chosen item on ed.state.currentOption. The steps report through ed.state.changedFlag:
 * it is set to 0xFF before a step and to 1 by a change, which closes the option box and makes the
 * outer loop restore the screen and draw the pop-up again.
 */
#include "menus/option_list.h"

#include <cstring>
#include <string>

#include "files/change_history.h"
#include "macros/mouse_action.h"
#include "menus/menu_commands.h"
#include "menus/menu_list.h"
#include "menus/option_details.h"
#include "model/box_line.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

constexpr int kOptionBoxWidth = 10;
constexpr int kFullBoxRows = 7;
constexpr int kEmptyBoxRows = 3;
using OptionBoxSave = std::array<pc::Cell, size_t{kOptionBoxWidth} * kFullBoxRows>;

constexpr const char* kFullBoxLines[] = {"╔════════╗"_cp437, "║ Add ↑  ║"_cp437, "║ Add ↓  ║"_cp437,
                                         "║ Modify ║"_cp437, "║ Rename ║"_cp437, "║ Erase  ║"_cp437,
                                         "╚════════╝"_cp437};
constexpr const char* kEmptyBoxLines[] = {"╔════════╗"_cp437, "║  Add   ║"_cp437,
                                          "╚════════╝"_cp437};

enum class OptionItem { Add, AddAbove, AddBelow, Modify, Rename, Erase };

struct OptionItemRow {
  OptionItem item;
  const char* hint;
};

constexpr OptionItemRow kEmptyBoxItems[] = {{OptionItem::Add, "Add New Option"}};
// The order must follow kFullBoxLines: the item at index i stands on box line i + 1, and
// optionCommandBox turns the mouse row into this index.
constexpr OptionItemRow kFullBoxItems[] = {
    {OptionItem::AddAbove, "Add New Option Above this One"},
    {OptionItem::AddBelow, "Add New Option After this One"},
    {OptionItem::Modify, "Modify Option Data"},
    {OptionItem::Rename, "Redefine Option Title"},
    {OptionItem::Erase, "Erase this Option Entry"},
};

bool isRealOption(const MenuOption* o) {
  return o != nullptr && o->next != nullptr;
}

// Stops at the empty last record when the index runs past the options. In a menu without options
// it returns that record, which is what addOption needs as the place to insert before.
MenuOption* optionAt(const PopupMenu& menu, int index) {
  MenuOption* o = menu.firstOption;
  while (isRealOption(o) && index-- > 0) o = o->next;
  return o;
}

void drawBoxLine(Screen& s, const PopupMenu& menu, int col, int row, const char* text,
                 BoxLineKind kind) {
  BoxLine line;
  s.writeText(col, row, buildBoxLine(line, menu, text, kind), 1, menu.attribute);
}

// Rows of the pop-up that the pointer may reach below its top frame: title, separator and
// the option lines (one empty line without options).
int pointerExtent(const PopupMenu& menu) {
  return menu.optionCount == 0 ? 3 : menu.optionCount + 2;
}

void confineToPopup(Editor& ed, const PopupPreview& p, int row) {
  const int extent = pointerExtent(*ed.state.currentMenu);
  ed.scr.confineMouse(p.col + 1, p.top + 1, p.col + p.width + 3, p.top + extent, p.col + 1, row);
}

void markSlot(Screen& s, const PopupPreview& p, int b) {
  s.invertCells(p.col - 5, b - 1, p.slotMarkWidth);
}

void renameOption(Editor& ed, int c, int r) {
  EntryBoxSave save;
  char title[kTitleSize] = {};
  editText(ed.scr, c + 6, r + 5, "Option", title, 0, save);
  confirmOptionTitle(ed, title);
  // The title is empty when nothing was entered or when confirmOptionTitle got a "no"; the option
  // then stays as it was and the box stays open.
  if (title[0] == '\0') return;
  const std::string step =
      std::string("Rename option ") + ed.state.currentOption->title + " to " + title;
  setTitle(ed.state.currentOption->title, title);
  ed.state.changedFlag = 1;
  noteChange(ed, step);
}

void eraseCurrentOption(Editor& ed) {
  // The title is copied first because eraseOption frees the record that holds it.
  const std::string step = std::string("Erase option ") + ed.state.currentOption->title;
  eraseOption(*ed.state.currentMenu, ed.state.currentOption);
  // The pointer would otherwise name a freed record. optionCommandBox reads currentOption->title
  // on each pass, so changedFlag must become 1 here too, which ends its loop before the next read.
  ed.state.currentOption = nullptr;
  ed.state.changedFlag = 1;
  noteChange(ed, step);
}

void askAndEraseOption(Editor& ed) {
  Screen& s = ed.scr;
  if (ask(s, "Are You Sure ? (L_Btn/Yes)", true)) eraseCurrentOption(ed);
}

void openOptionDetails(Editor& ed, int c, int r) {
  Screen& s = ed.scr;
  s.showHints(0, 0, 0, nullptr, nullptr);
  // The detail box starts at c + 6, so the four marked cells of the Modify line stay visible
  // beside it. Further right it may be moved left over them, and no mark is made.
  const bool mark = c < 50;
  if (mark) s.invertCells(c + 2, r + 3, 4);
  editOptionDetails(ed, c + 6, r + 3);
  if (mark) s.invertCells(c + 2, r + 3, 4);
}

// Runs an item of the option box; true when the box closes because of it.
bool runOptionItem(Editor& ed, OptionItem item, int c, int r) {
  switch (item) {
    case OptionItem::Add:
    // In an empty menu the current option is the empty last record, so inserting before it makes
    // the new option the first one.
    case OptionItem::AddAbove:
      addOption(ed, c, r + 2, InsertPlace::Before);
      break;
    case OptionItem::AddBelow:
      addOption(ed, c, r + 3, InsertPlace::After);
      break;
    case OptionItem::Modify:
      openOptionDetails(ed, c, r);
      // Closes the box even when nothing was changed; the other items close it only through
      // changedFlag.
      return true;
    case OptionItem::Rename:
      renameOption(ed, c, r);
      break;
    case OptionItem::Erase:
      askAndEraseOption(ed);
      break;
  }
  return false;
}

}  // namespace

void drawPopupPreview(Editor& ed, PopupPreview& p, int a, int b) {
  Screen& s = ed.scr;
  PopupMenu& menu = *ed.state.currentMenu;
  measurePopup(menu);
  const int options = menu.optionCount;
  p.col = a;
  p.width = menu.popupWidth;
  // Moves the pop-up up when it would run off the screen. With 6 options and b = 15 the sum is 25,
  // so top becomes 14 and the bottom frame lands on row 23. The pop-up may then cover row b - 1,
  // so the slot mark shrinks to the 5 cells left of it.
  if (options + b + 4 > 24) {
    p.top = 20 - options;
    p.slotMarkWidth = 5;
  } else {
    p.top = b;
    p.slotMarkWidth = 10;
  }
  // The box takes options + 4 rows, but 5 in an empty menu because of its blank line; one more row
  // covers both cases. With 20 options this is 25 rows, the whole height of the save buffer.
  p.rows = options + 5;
  s.saveRect(a, p.top, p.width + 4, p.rows, p.save);
  int row = p.top;
  drawBoxLine(s, menu, a, row++, nullptr, BoxLineKind::TopBorder);
  drawBoxLine(s, menu, a, row++, menu.title, BoxLineKind::Text);
  drawBoxLine(s, menu, a, row++, nullptr, BoxLineKind::Separator);
  for (const MenuOption* o = menu.firstOption; isRealOption(o); o = o->next)
    drawBoxLine(s, menu, a, row++, o->title, BoxLineKind::Text);
  if (options == 0) drawBoxLine(s, menu, a, row++, " ", BoxLineKind::Text);
  drawBoxLine(s, menu, a, row, nullptr, BoxLineKind::BottomBorder);
}

namespace {

void redrawGlobalActionValues(Editor& ed) {
  drawActionValues(ed, PanelForm::Global, ed.doc.globalMouseState);
}

}  // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the pop-up's loop with its rows
void editMenuOptions(Editor& ed, int a, int b) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  s.hideMouse();
  PopupPreview p;
  drawPopupPreview(ed, p, a, b);
  markSlot(s, p, b);
  int restoreRow = p.top + 1;
  bool confine = true;
  bool erased = false;
  bool changed = false;
  while (!erased) {
    if (confine) confineToPopup(ed, p, restoreRow);
    confine = false;
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    // Reset on each pass, so that a 1 found below comes from the box opened in this pass.
    st.changedFlag = 0xFF;
    PopupMenu& menu = *st.currentMenu;
    const int row = s.mouseRow;
    const bool clicked = s.leftClick == kClicked;
    if (row == p.top + 1 || row == p.top + 2) {
      s.showHints(a + 2, p.top + 1, p.width, "Modify Menu Entry", menu.title);
      if (clicked) {
        erased = menuCommandBox(ed, a + p.width + 2, p.top + 2, MenuBoxMode::Menu) == -1;
        restoreRow = p.top + 1;
        confine = true;
      }
    } else if (row >= p.top + 3 && row <= p.top + pointerExtent(menu)) {
      s.showHints(a + 2, row, p.width, "Modify Menu Entry", menu.title);
      if (clicked) {
        restoreRow = row;
        // The first option stands three rows below the top frame: with top = 5, a click on row 9
        // gives index 1, the second option.
        st.currentOption = optionAt(menu, row - p.top - 3);
        optionCommandBox(ed, a + p.width + 2, row + 1,
                         menu.optionCount == 0 ? OptionBoxKind::EmptyMenu : OptionBoxKind::Full);
        confine = true;
      }
    }
    if (st.changedFlag == 1) changed = true;
    // After an erase the menu must not be read again, so the redraw is skipped. Otherwise the old
    // area is restored first, while p still holds its position and size; drawPopupPreview then
    // overwrites them.
    if (st.changedFlag == 1 && !erased) {
      s.restoreRect(a, p.top, p.width + 4, p.rows, p.save);
      // The screen just put back may hold the Pre-Defined Action values from before a
      // rename; the pop-up then goes over the fresh ones.
      redrawGlobalActionValues(ed);
      drawFieldValue(s, a - 5, b - 1, menu.title, 10, kFieldPlain);
      drawPopupPreview(ed, p, a, b);
      markSlot(s, p, b);
      confine = true;
    }
  }
  s.showHints(0, 0, 0, nullptr, nullptr);
  markSlot(s, p, b);
  s.restoreRect(a, p.top, p.width + 4, p.rows, p.save);
  // The redraw in the loop is skipped after an erase, and the restored area may show old values,
  // so they are drawn once more on top of it.
  if (changed) redrawGlobalActionValues(ed);
  s.confineMouse(0, 0, 79, 24, s.clickCol, s.clickRow);
  if (st.changedFlag == 1) drawMenuList(ed);
  s.showMouse();
}

void optionCommandBox(Editor& ed, int c, int r, OptionBoxKind kind) {
  Screen& s = ed.scr;
  const bool empty = kind == OptionBoxKind::EmptyMenu;
  const int width = ed.state.currentMenu->popupWidth;
  // Kept before r is moved, so that the mark stays on the clicked row and the same cells are
  // inverted back at the end.
  const int markRow = r - 1;
  s.invertCells(c - width, markRow, width);
  if (empty && r + 4 > 24) r = 20;
  // A full box asked for at row 17 moves to 16 and ends on row 22.
  if (!empty && r + 7 > 23) r = 16;
  // Only the rows the box covers are saved, so that a box moved up to row 20 stays on
  // the screen.
  const int boxRows = empty ? kEmptyBoxRows : kFullBoxRows;
  OptionBoxSave save;
  s.saveRect(c, r, kOptionBoxWidth, boxRows, save);
  const std::span<const OptionItemRow> items =
      empty ? std::span<const OptionItemRow>(kEmptyBoxItems) : std::span(kFullBoxItems);
  for (int i = 0; i < boxRows; ++i)
    s.writeText(c, r + i, empty ? kEmptyBoxLines[i] : kFullBoxLines[i], 1, s.attrCommandBox);
  const int itemCount = static_cast<int>(items.size());
  s.confineMouse(c + 1, r + 1, c + 8, r + itemCount, c + 5, r + 1);
  ed.state.changedFlag = 0xFF;
  bool closed = false;
  // A cancelled entry or a refused erase leaves the flag at 0xFF, so the user can pick another
  // item; a right click leaves at once.
  while (!closed && ed.state.changedFlag != 1) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    const int i = s.mouseRow - r - 1;
    if (i < 0 || i >= itemCount) continue;
    s.showHints(c + 2, r + 1 + i, 6, items[i].hint, ed.state.currentOption->title);
    if (s.leftClick == kClicked) closed = runOptionItem(ed, items[i].item, c, r);
  }
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.invertCells(c - width, markRow, width);
  s.restoreRect(c, r, kOptionBoxWidth, boxRows, save);
}

void addOption(Editor& ed, int c, int r, InsertPlace where) {
  Screen& s = ed.scr;
  PopupMenu& menu = *ed.state.currentMenu;
  // The 20th option is still accepted; with 20 in the list the request is refused before a title
  // is asked for.
  if (menu.optionCount > kMaxOptions - 1) {
    s.showStatus("Option Entry > 19, Too Many !", 1);
    beepPause(s);
    s.showHints(0, 0, 0, nullptr, nullptr);
    return;
  }
  EntryBoxSave save;
  char title[kTitleSize] = {};
  editText(s, c + 6, r, "OPTION", title, 0, save);
  confirmOptionTitle(ed, title);
  if (title[0] == '\0') return;
  MenuOption* o = newOption();
  setTitle(o->title, title);
  insertOption(menu, ed.state.currentOption, o, where);
  ed.state.changedFlag = 1;
  noteChange(ed, std::string("Add option ") + o->title);
}

void confirmOptionTitle(Editor& ed, char* title) {
  Screen& s = ed.scr;
  if (title[0] == '\0') return;
  // The comparison is exact, upper and lower case included, and asks once, at the first match. A
  // rename also meets the option's own old title here.
  for (const MenuOption* o = ed.state.currentMenu->firstOption; isRealOption(o); o = o->next) {
    if (std::strcmp(o->title, title) != 0) continue;
    s.showStatus("Title Duplicated, Do You Want? (L_B/Yes)", 1);
    beepPause(s);
    if (!waitForAnswer(s)) title[0] = '\0';
    s.showStatus(nullptr, 1);
    return;
  }
}

}  // namespace mme
