/*
 * Draws the list panel and turns the mouse state kept in Screen into a ListPoll. A poll first
 * sorts the pointer's row into caption, slots or neither; in the caption the scroll zones come
 * before the Add place. The caller owns `first`, the index of the entry in slot 0, which a poll
 * may move but never redraws for: after Scrolled the caller draws the slots from the new first
 * record.
 */
#include "screen/list_panel.h"

#include "model/cp437.h"
#include "model/document.h"
#include "screen/screen.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

void drawListFrame(Screen& s, int top) {
  const int a = s.attrPanel;
  s.writeText(0, top, "┌─ ← ───────────▌ Menu   List ▐───────────   ─┐"_cp437, 1, a);
  for (int row = top + 1; row <= top + 7; ++row) {
    s.writeText(0, row, "│"_cp437, 1, a);
    s.writeText(1, row, " ", 45, a);
    s.writeText(46, row, "│"_cp437, 1, a);
  }
  s.writeText(0, top + 8, "└─────────────────────────────────────────────┘"_cp437, 1, a);
  // Fills the middle of the three blanks that the top line leaves at columns 42 to 44, the right
  // scroll zone.
  s.writeText(43, top, "→"_cp437, 1, a);
}

ListSlot listSlot(int index, int firstRow) {
  return {2 + 11 * (index / 3), firstRow + 2 * (index % 3)};
}

int listSlotAt(int col, int row, int firstRow) {
  if (row != firstRow && row != firstRow + 2 && row != firstRow + 4) return -1;
  int group = 0;
  while (11 * (group + 1) < col) ++group;
  // Column 11 * group + 1 is the gap before a group's ten cells. Columns 13 to 22 give group 1, so
  // on row firstRow + 2 they are slot 3 * 1 + 1 = 4, while column 12 is a gap.
  if (col == 11 * group + 1 || group > 3) return -1;
  return 3 * group + (row - firstRow) / 2;
}

namespace {

enum class PanelRow { Caption, Slots, Other };

PanelRow panelRowAt(const ListPanel& panel, int row) {
  if (row == panel.captionRow) return PanelRow::Caption;
  const int r = row - panel.firstSlotRow;
  if (r == 0 || r == 2 || r == 4) return PanelRow::Slots;
  return PanelRow::Other;
}

// The half blocks at both ends of the caption text, columns 16 and 30, belong to the place.
bool isAddPlace(int col) {
  return col >= 16 && col <= 30;
}

// The left arrow reveals later entries as long as the first column would still hold one.
bool scrollLeft(int16_t& first, int count) {
  // With 14 entries, first may go from 9 to 12, leaving entries 12 and 13 in the first column;
  // then 14 - 3 = 11 is not above 12 and the move is refused.
  if (count - kListScrollStep <= first) return false;
  first = static_cast<int16_t>(first + kListScrollStep);
  return true;
}

bool scrollRight(int16_t& first) {
  // Relies on first being a multiple of three, so that the last move ends at exactly 0.
  if (first <= 0) return false;
  first = static_cast<int16_t>(first - kListScrollStep);
  return true;
}

enum class ScrollPoll { Elsewhere, Hovered, Scrolled };

ScrollPoll pollScrollZones(Screen& s, const ListPanel& panel, int16_t& first, int count) {
  const int col = s.mouseCol;
  const bool left = col >= 2 && col <= 4;
  const bool right = col >= 42 && col <= 44;
  if (!left && !right) return ScrollPoll::Elsewhere;
  s.showStatus(left ? panel.scrollLeftHint : panel.scrollRightHint, 1);
  if (s.leftClick != kClicked) return ScrollPoll::Hovered;
  if (!(left ? scrollLeft(first, count) : scrollRight(first))) {
    flashMessage(s, panel.boundaryMessage);
    return ScrollPoll::Hovered;
  }
  s.clearHighlight();
  return ScrollPoll::Scrolled;
}

ListPoll pollCaption(Screen& s, const ListPanel& panel, int16_t& first, int count,
                     bool selectMode) {
  switch (pollScrollZones(s, panel, first, count)) {
    case ScrollPoll::Scrolled:
      return ListPoll::Scrolled;
    case ScrollPoll::Hovered:
      return ListPoll::Done;
    case ScrollPoll::Elsewhere:
      break;
  }
  if (selectMode || !isAddPlace(s.mouseCol)) {
    s.showHints(0, 0, 0, nullptr, nullptr);
    return ListPoll::Done;
  }
  s.showHints(17, panel.captionRow, 13, panel.addHint, nullptr);
  return s.leftClick == kClicked ? ListPoll::AddClicked : ListPoll::Done;
}

}  // namespace

ListPoll pollListPanel(Screen& s, const ListPanel& panel, int16_t& first, int count,
                       bool selectMode) {
  switch (panelRowAt(panel, s.mouseRow)) {
    case PanelRow::Caption:
      return pollCaption(s, panel, first, count, selectMode);
    case PanelRow::Slots:
      return ListPoll::OnSlots;
    case PanelRow::Other:
      break;
  }
  s.showHints(0, 0, 0, nullptr, nullptr);
  return ListPoll::Done;
}

void showAddedEntry(int16_t& first, int count) {
  // With first at 0, a thirteenth entry gives 0 + 12 < 13: first becomes 3 and the new entry,
  // index 12, lands in slot 9.
  if (first + kListSlots < count) first = static_cast<int16_t>(first + kListScrollStep);
}

ListHit listHitAt(const ListPanel& panel, int col, int row, int first, int count) {
  const int slot = listSlotAt(col, row, panel.firstSlotRow);
  // At full width: in a list of more than 128 entries every slot still hits what it shows.
  const int index = first + slot;
  // The slot needs its own test: with first above 0, a slot of -1 would still give an index inside
  // the list.
  if (slot < 0 || index >= count) return {};
  return {slot, index};
}

void drawSlotTitle(Screen& s, const ListPanel& panel, int slot, const char* title) {
  const ListSlot place = listSlot(slot, panel.firstSlotRow);
  drawFieldValue(s, place.col, place.row, title, kListSlotWidth, kFieldPlain);
}

template <class Record>
void drawListSlots(Screen& s, const ListPanel& panel, const Record* r) {
  s.hideMouse();
  for (int i = 0; i < kListSlots; ++i) {
    // r stops at the empty last record, so all later slots come out blank too.
    const bool real = r != nullptr && r->next != nullptr;
    drawSlotTitle(s, panel, i, real ? r->title : nullptr);
    if (real) r = r->next;
  }
  s.showMouse();
}

// The template's body stands only here, so each record type that other sources draw needs its
// instantiation in this place to link.
template void drawListSlots(Screen&, const ListPanel&, const PopupMenu*);
template void drawListSlots(Screen&, const ListPanel&, const Macro*);

}  // namespace mme
