// What the Menu List and Macro List panels share: their frame, the grid of twelve slots, the
// poll of the caption and its scroll zones, and the rules by which the first entry shown moves.
#pragma once

#include <cstdint>

namespace mme {

class Screen;

constexpr int kListSlots = 12;
constexpr int kListSlotWidth = 10;
constexpr int kListScrollStep = 3;  // one column of slots

// The frame of a list panel whose top row is `top`, captioned "Menu   List".
void drawListFrame(Screen& s, int top);

// The twelve slots of a list panel fill column by column, three to a column: slot i at
// column 2 + 11 * (i / 3), row firstRow + 2 * (i % 3), ten cells each.
struct ListSlot {
  int col, row;
};
ListSlot listSlot(int index, int firstRow);
// The slot under a cell, or -1 for a gap, a row between slot rows or a cell off the grid.
int listSlotAt(int col, int row, int firstRow);

// One list panel: where it stands and what its caption says.
struct ListPanel {
  int captionRow;
  int firstSlotRow;
  const char* scrollLeftHint;
  const char* scrollRightHint;
  const char* boundaryMessage;
  const char* addHint;  // over the caption's Add place, between the scroll zones
};

// What a poll of a list panel leaves to the panel's editor.
enum class ListPoll {
  Done,        // hints shown or cleared, or the boundary message flashed
  Scrolled,    // the first entry shown moved by three: the editor redraws the slots
  AddClicked,  // a left click on the caption's Add place (never in select mode)
  OnSlots,     // the pointer is on a slot row, which the editor polls itself
};

// One poll with the pointer anywhere: in the caption row, a scroll zone's hint in zone 1 and,
// on a left click, the move by three or the boundary message; the Add place's hint; anywhere
// off the caption and the slot rows, no hints. On Scrolled the highlight is already off,
// because the redraw covers the slot that it lit, and a highlight left on would later light
// a slot with nothing under the pointer.
ListPoll pollListPanel(Screen& s, const ListPanel& panel, int16_t& first, int count,
                       bool selectMode);

// Add keeps the new last entry in view: when the grown list no longer fits behind `first`,
// the list moves one column on.
void showAddedEntry(int16_t& first, int count);

// The listed entry under a cell of a slot row: its slot and its index in the list, or
// slot -1 when the cell shows no entry.
struct ListHit {
  int slot = -1;
  int index = -1;
};
ListHit listHitAt(const ListPanel& panel, int col, int row, int first, int count);

// Shows one entry's title in a slot, cut or padded to the slot; null writes blanks.
void drawSlotTitle(Screen& s, const ListPanel& panel, int slot, const char* title);

// Redraws the twelve slots with the titles of `r` and the records after it; the empty last
// record and what lies beyond the list show blank.
template <class Record>
void drawListSlots(Screen& s, const ListPanel& panel, const Record* r);

}  // namespace mme
