#include "macros/action_chooser.h"

#include <algorithm>
#include <array>

#include "macros/macro_list.h"
#include "menus/menu_list.h"
#include "model/cp437.h"
#include "screen/editor.h"

namespace mme {

using namespace mme::literals;

namespace {

enum class Choice { Menu, Macro, Empty, NoChange };

struct ChoiceItem {
  Choice choice;
  const char* line;
  const char* hint;
};

constexpr ChoiceItem kMenuItem{Choice::Menu, "║   MENU    ║"_cp437, "Select Menu Action"};
constexpr ChoiceItem kMacroItem{Choice::Macro, "║   MACRO   ║"_cp437, "Select Macro Action"};
constexpr ChoiceItem kEmptyItem{Choice::Empty, "║-  EMPTY  -║"_cp437,
                                "Release Mouse Action Definition"};
constexpr ChoiceItem kNoChangeItem{Choice::NoChange, "║-NO CHANGE-║"_cp437,
                                   "Not Change Original Mouse Action"};

constexpr int kBoxWidth = 13;
constexpr int kMaxItems = 4;
using ChoiceBoxSave = std::array<pc::Cell, size_t{kBoxWidth} * (kMaxItems + 2)>;

struct ChoiceBox {
  std::array<ChoiceItem, kMaxItems> items{};
  int count = 0;
  void add(const ChoiceItem& item) { items[count++] = item; }
  int lines() const { return count + 2; }
};

ChoiceBox buildBox(const Editor& ed, SlotType type, PanelForm form) {
  ChoiceBox box;
  if (type != SlotType::Movement && ed.doc.menuCount > 0) box.add(kMenuItem);
  box.add(kMacroItem);
  box.add(kEmptyItem);
  if (form == PanelForm::Option && type != SlotType::FollowAction) box.add(kNoChangeItem);
  return box;
}

void drawBox(Screen& s, const ChoiceBox& box, int col, int top) {
  const int a = s.attrCommandBox;
  s.writeText(col, top, "╔═══════════╗"_cp437, 1, a);
  for (int i = 0; i < box.count; ++i) s.writeText(col, top + 1 + i, box.items[i].line, 1, a);
  s.writeText(col, top + 1 + box.count, "╚═══════════╝"_cp437, 1, a);
}

// One of the two list panels as a place to pick from.
struct ListPick {
  int left, top, right, bottom;  // where the mouse may go
  int startCol, startRow;
  int areaTop;  // the area the panel is drawn afresh in: columns 0-47, 10 rows
  void (*drawPanel)(Editor&);
  void (*poll)(Editor&, bool selectMode);
  bool EditorState::*hit;
  int16_t EditorState::*firstShown;
};

constexpr int kAreaWidth = 48;
constexpr int kAreaRows = 10;
using ListAreaSave = std::array<pc::Cell, size_t{kAreaWidth} * kAreaRows>;

constexpr ListPick kMenuPick{1,
                             4,
                             45,
                             11,
                             2,
                             6,
                             3,
                             drawMenuListPanel,
                             pollMenuList,
                             &EditorState::menuListHit,
                             &EditorState::menuListFirst};
constexpr ListPick kMacroPick{1,
                              14,
                              45,
                              21,
                              2,
                              16,
                              13,
                              drawMacroListPanel,
                              macroListPanel,
                              &EditorState::macroListHit,
                              &EditorState::macroListFirst};

// Polls the panel in select mode until a left click on an entry (true) or a right click.
bool pickFromList(Editor& ed, const ListPick& p, PanelForm form) {
  Screen& s = ed.scr;
  EditorState& st = ed.state;
  s.confineMouse(p.left, p.top, p.right, p.bottom, p.startCol, p.startRow);
  // In the option form the option editor's boxes cover the panel. It is drawn afresh and
  // put back afterwards, on the page it showed before, so that the page number keeps
  // matching what the panel shows.
  const bool covered = form == PanelForm::Option;
  ListAreaSave save;
  const int16_t firstShown = st.*p.firstShown;
  if (covered) {
    s.saveRect(0, p.areaTop, kAreaWidth, kAreaRows, save);
    p.drawPanel(ed);
  }
  s.showMouse();
  bool picked = false;
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    p.poll(ed, true);
    if (s.leftClick == kClicked && st.*p.hit) {
      picked = true;
      break;
    }
  }
  s.hideMouse();
  s.showHints(0, 0, 0, nullptr, nullptr);
  if (covered) {
    s.restoreRect(0, p.areaTop, kAreaWidth, kAreaRows, save);
    st.*p.firstShown = firstShown;
  }
  return picked;
}

std::optional<Target> runChoice(Editor& ed, Choice choice, PanelForm form, char& kind) {
  switch (choice) {
    case Choice::Menu:
      if (!pickFromList(ed, kMenuPick, form)) return std::nullopt;
      kind = kKindMenu;
      return Target(ed.state.currentMenu);
    case Choice::Macro:
      if (!pickFromList(ed, kMacroPick, form)) return std::nullopt;
      kind = kKindMacro;
      return Target(ed.state.currentMacro);
    case Choice::Empty:
      return Target();
    case Choice::NoChange:
      return Target::noChange();
  }
  return std::nullopt;
}

struct Mark {
  int col, row, length;
};

}  // namespace

std::optional<Target> chooseAction(Editor& ed, int col, int row, SlotType type, PanelForm form,
                                   char& kind) {
  Screen& s = ed.scr;
  if (s.leftClick != kClicked) return std::nullopt;
  const ChoiceBox box = buildBox(ed, type, form);
  // The calling field's cells are taken where the field is, before the box is moved.
  const bool follow = type == SlotType::FollowAction;
  const Mark mark = follow ? Mark{col - 20, row + 1, 14} : Mark{67, row, 10};
  if (follow) {
    if (row + 5 >= 23) row = 18;
    col = std::min(col, 66);
  }
  const int top = row + 1;
  s.hideMouse();
  // The bar is taken off and the same cells marked, so that they stay lit under the
  // confinement, which clears the bar.
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.invertCells(mark.col, mark.row, mark.length);
  // Only the cells the box covers are saved: a box at column 67 ends at the right edge,
  // and one below the lowest slot must not take the status line back to what it was.
  ChoiceBoxSave save;
  s.saveRect(col, top, kBoxWidth, box.lines(), save);
  drawBox(s, box, col, top);
  s.confineMouse(col + 1, top + 1, col + 11, top + box.count, col + 1, top + 1);
  std::optional<Target> choice;
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) break;
    const int i = s.mouseRow - top - 1;
    if (i < 0 || i >= box.count) continue;
    s.showHints(col + 2, s.mouseRow, 9, box.items[i].hint, nullptr);
    if (s.leftClick != kClicked) continue;
    choice = runChoice(ed, box.items[i].choice, form, kind);
    break;
  }
  if (form == PanelForm::Global)
    s.confineMouse(0, 0, 79, 24, 67, row);
  else
    s.confineMouse(50, 5, 78, 21, 51, row);
  s.restoreRect(col, top, kBoxWidth, box.lines(), save);
  s.invertCells(mark.col, mark.row, mark.length);
  s.showMouse();
  return choice;
}

}  // namespace mme
