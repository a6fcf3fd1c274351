// The small widgets every editor talks through: value fields, the bell with a pause, the
// 12 x 3 entry boxes for a title or a number, and the input reader behind them.
#pragma once

#include <array>
#include <span>

#include "model/document.h"
#include "pc/video.h"
#include "screen/screen.h"

namespace mme {

// How a value field shows an empty or no-change target.
enum FieldKind { kFieldPlain = 0, kFieldGlobal = 1, kFieldOption = 2 };

// readInput's modes.
constexpr int kClickMode = -1;
constexpr int kMotionMode = 1;

constexpr int kEntryBoxCells = 12 * 3;
using EntryBoxSave = std::array<pc::Cell, kEntryBoxCells>;

// A value field of `length` cells: a title (null for none), or no change.
void drawFieldValue(Screen& s, int col, int row, const char* title, int length, FieldKind kind,
                    bool noChange = false);
void drawFieldValue(Screen& s, int col, int row, const Target& target, int length, FieldKind kind);

void beepPause(Screen& s);
// A message in status zone 1 for the length of one beepPause; it stays there afterwards.
void reportFailure(Screen& s, const char* message);
// The same, with zone 1 cleared after the pause.
void flashMessage(Screen& s, const char* message);

void drawEntryBox(Screen& s, int col, int row, const char* label);
void drawEntryValue(Screen& s, int col, int row, const char* text);

// Text entry into `buffer` (at least 26 bytes); empty on return when cancelled. Enter or a
// left press anywhere accepts, a right press anywhere cancels, as a question's answer.
void editText(Screen& s, int col, int row, const char* label, char* buffer, int keepText,
              std::span<pc::Cell> saveBuf);

// Number entry: `value` gets min..max, or -1 when cancelled or left empty; presses as above.
void editNumber(Screen& s, int col, int row, const char* label, int16_t& value, int max, int min,
                std::span<pc::Cell> saveBuf);

// Polls until a left click (true) or a right click (false): the answer to a question, which
// a press anywhere on the screen gives, not only one inside the box that asks.
bool waitForAnswer(Screen& s);
// Shows `question` in zone 1 (with a plain bell when asked) and waits for the answer.
bool ask(Screen& s, const char* question, bool withBell);

// Waits for a key (returned) or a mouse event (0): in click mode a click, in motion mode a
// button change, the middle button down or a motion of a whole cell (left in mouseCol /
// mouseRow).
KeyCode readInput(Screen& s, int mode);

}  // namespace mme
