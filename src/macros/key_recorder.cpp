#include "macros/key_recorder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/cp437.h"
#include "model/key_names.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

// The window and its text area.
constexpr int kWindowCol = 2;
constexpr int kWindowRow = 4;
constexpr int kWindowWidth = 76;
constexpr int kWindowHeight = 18;
constexpr int kFirstCol = 3;
constexpr int kLastCol = 76;
constexpr int kFirstRow = 5;
constexpr int kLastRow = 20;
constexpr int kPastRow = kLastCol + 1;  // the column just after a full row
constexpr int kAreaWidth = kLastCol - kFirstCol + 1;

// A full last row refuses longer keys from this end column on.
constexpr int kFullFromCol = 71;
constexpr int kKeyGrowth = 24;

const char* const kRecorderHint = "L_Btn/Ins, R_Btn/Del";

struct Cell {
  int col, row;
  bool operator==(const Cell&) const = default;
};

constexpr Cell kAreaStart{kFirstCol, kFirstRow};

// What a key shows: the character itself, or its name; nothing for a key without a name.
struct KeyText {
  char character[2] = {};
  const char* name = nullptr;
  int length = 0;
  bool oneCharacter = false;
  bool shown() const { return oneCharacter || name != nullptr; }
  const char* text() const { return oneCharacter ? character : name; }
};

KeyText keyText(KeyCode code) {
  KeyText t;
  if (isOneCharacterKey(code)) {
    t.character[0] = static_cast<char>(code);
    t.oneCharacter = true;
    t.length = 1;
  } else {
    t.name = keyName(code);
    t.length = t.name == nullptr ? 0 : static_cast<int>(std::strlen(t.name));
  }
  return t;
}

// The key a replacement overwrote, put back when the new key turns out to have no name.
struct Replaced {
  int index = -1;
  KeyCode key = 0;
};

class KeyRecorder {
 public:
  KeyRecorder(Screen& s, KeySequence& seq) : s_(s), seq_(seq) {}
  void run();

 private:
  void open();
  void confineToWindow();
  void drawWindow();
  void close();

  void layOut(int index, Cell at, Replaced replaced);
  void relayOutFrom(int index, Replaced replaced);
  void takeOut(int index, Replaced& replaced);
  Cell endOfKey(int index) const;
  void blankFrom(int col, int row);
  void placeCursor(Cell cell);

  void toggleMode();
  void moveCursor(int dx, int dy);
  void takeEditPositionFromCursor();
  void store(KeyCode key);
  bool windowFullRefuses(KeyCode key) const;
  bool fitsWith(KeyCode key) const;
  void refuse();
  void makeRoom();
  void deleteKey();

  KeyCode* keys() const { return seq_.keys.get(); }
  int count() const { return seq_.keyCount; }
  int width(int index) const { return keyText(keys()[index]).length; }

  Screen& s_;
  KeySequence& seq_;
  std::array<pc::Cell, size_t{kWindowWidth} * kWindowHeight> save_{};

  bool insert_ = false;
  int editPos_ = 0;
  Cell editCell_ = kAreaStart;
  Cell cursor_ = kAreaStart;
  // Per row: the index of its first key, and its extent (the cursor stays left of it).
  std::array<int, kLastRow + 1> rowFirst_{};
  std::array<int, kLastRow + 1> rowExtent_{};
  int lastRow_ = kFirstRow;
  int endCol_ = kFirstCol;  // where a key appended at the end would start, on the last row
  int shownCount_ = 0;      // keys that fit into the area; a longer stored sequence is cut
};

void KeyRecorder::run() {
  open();
  for (;;) {
    const KeyCode key = readInput(s_, kMotionMode);
    const bool leftHeld = s_.leftClick == kHeld;
    const bool rightHeld = s_.rightClick == kHeld;
    if (key != 0) {
      // The click states are those of the last poll: only a held button still counts.
      if (!leftHeld && !rightHeld) store(key);
      continue;
    }
    // Many touchpads report a press of both buttons as the middle one.
    if ((leftHeld && rightHeld) || s_.middleDown()) break;
    if (leftHeld || rightHeld) continue;
    if (s_.leftClick == kClicked)
      toggleMode();
    else if (s_.rightClick == kClicked)
      deleteKey();
    else
      moveCursor(s_.mouseCol, s_.mouseRow);
  }
  close();
}

void KeyRecorder::open() {
  confineToWindow();
  s_.mouseFunction(11);  // motion from before the window does not count
  s_.showHints(0, 0, 0, nullptr, nullptr);
  s_.saveRect(kWindowCol, kWindowRow, kWindowWidth, kWindowHeight, save_);
  drawWindow();
  s_.showStatus(kRecorderHint, 1);
  s_.showStatus("Replace", 2);
  s_.showTextCursor();
  s_.setCursorPosition(kFirstCol, kFirstRow);
  insert_ = false;
  editPos_ = count();
  cursor_ = editCell_ = kAreaStart;
  lastRow_ = kFirstRow;
  endCol_ = kFirstCol;
  rowFirst_[kFirstRow] = 0;
  rowExtent_[kFirstRow] = kFirstCol + 1;
  shownCount_ = 0;
  s_.motionSumX = s_.motionSumY = 0;
  if (count() >= 1) layOut(0, kAreaStart, {});
}

// Confined to the window like every box, so that a click outside it acts on nothing where
// the pointer is reported at absolute cells. The pointer is not placed: the recorder reads
// motion only. The callers confine again afterwards.
void KeyRecorder::confineToWindow() {
  auto range = [this](int function, int low, int high) {
    s_.mouseFn = static_cast<int16_t>(function);
    s_.mouseCol = static_cast<int16_t>(low);
    s_.mouseRow = static_cast<int16_t>(high);
    s_.mouseCall();
  };
  range(8, kWindowRow * 8, (kWindowRow + kWindowHeight) * 8 - 1);
  range(7, kWindowCol * 8, (kWindowCol + kWindowWidth) * 8 - 1);
}

void KeyRecorder::drawWindow() {
  const int a = s_.attrRecorder;
  const int right = kWindowCol + kWindowWidth - 1;
  const int bottom = kWindowRow + kWindowHeight - 1;
  s_.writeText(kWindowCol, kWindowRow, "┌"_cp437, 1, a);
  s_.writeText(kWindowCol + 1, kWindowRow, "─"_cp437, 28, a);
  s_.writeText(kWindowCol + 29, kWindowRow, "▌ Define Macro ▐"_cp437, 1, a);
  s_.writeText(kWindowCol + 45, kWindowRow, "─"_cp437, 13, a);
  s_.writeText(kWindowCol + 58, kWindowRow, " [ LR_Btn/Exit ] ┐"_cp437, 1, a);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    s_.writeText(kWindowCol, row, "│"_cp437, 1, a);
    s_.writeText(kFirstCol, row, " ", kAreaWidth, a);
    s_.writeText(right, row, "│"_cp437, 1, a);
  }
  s_.writeText(kWindowCol, bottom, "└"_cp437, 1, a);
  s_.writeText(kWindowCol + 1, bottom, "─"_cp437, kAreaWidth, a);
  s_.writeText(right, bottom, "┘"_cp437, 1, a);
}

void KeyRecorder::close() {
  s_.hideTextCursor();
  s_.restoreRect(kWindowCol, kWindowRow, kWindowWidth, kWindowHeight, save_);
  // The closing gesture must not reach the caller as clicks.
  do {
    s_.pollMouse();
  } while (s_.leftClick != kIdle || s_.rightClick != kIdle || s_.middleDown());
}

// Lays the keys out from `index` on, the key standing at `at`, and draws them; the keys
// before it and the rows above stay as they are. Keys without a name are taken out.
void KeyRecorder::layOut(int index, Cell at, Replaced replaced) {
  const int oldLastRow = lastRow_;
  int x = at.col, y = at.row;
  if (x == kFirstCol) rowFirst_[y] = index;
  bool cursorPlaced = false;
  bool cut = false;  // a key found no room on the last row: the rest is not shown
  while (index < count()) {
    const KeyText t = keyText(keys()[index]);
    if (!t.shown()) {
      takeOut(index, replaced);
      continue;
    }
    if (!cut && x + t.length > kPastRow) {
      if (y == kLastRow) {
        cut = true;
        shownCount_ = index;
      } else {
        blankFrom(x, y);
        rowExtent_[y] = x;
        ++y;
        x = kFirstCol;
        rowFirst_[y] = index;
      }
    }
    if (!cut) {
      if (index == editPos_) {
        placeCursor({x, y});
        editCell_ = {x, y};
        cursorPlaced = true;
      }
      s_.writeText(x, y, t.text(), 1, t.oneCharacter ? s_.attrKeyChar : s_.attrKeyName);
      x += t.length;
    }
    ++index;
  }
  if (!cut) shownCount_ = count();
  // After a key that ends the row, the end of the sequence is the start of the next row.
  if (x == kPastRow && y < kLastRow) {
    rowExtent_[y] = kPastRow;
    ++y;
    x = kFirstCol;
    rowFirst_[y] = count();
  }
  lastRow_ = y;
  endCol_ = x;
  // A full last row ends at the frame: the cursor stays on the last key's last cell.
  rowExtent_[y] = std::min(x + 1, kPastRow);
  if (!cursorPlaced) {
    placeCursor({std::min(x, kLastCol), y});
    editCell_ = {x, y};
  }
  blankFrom(x, y);
  if (y != kLastRow) s_.writeText(kFirstCol, y + 1, " ", 20, s_.attrTitle);
  // Rows that a longer layout used and this one does not.
  for (int row = y + 1; row <= oldLastRow; ++row)
    s_.writeText(kFirstCol, row, " ", kAreaWidth, s_.attrTitle);
}

// The same result as laying out the whole sequence, from the first key that can move.
void KeyRecorder::relayOutFrom(int index, Replaced replaced) {
  const int from = std::min(index, shownCount_);
  layOut(from, from == 0 ? kAreaStart : endOfKey(from - 1), replaced);
}

void KeyRecorder::takeOut(int index, Replaced& replaced) {
  s_.bell();
  KeyCode* k = keys();
  if (replaced.index == index && replaced.key != 0) {
    k[index] = replaced.key;
    replaced.index = -1;
    return;
  }
  for (int i = index; i < count(); ++i) k[i] = k[i + 1];  // the terminating 0 with them
  --seq_.keyCount;
  k[count()] = 0;
  editPos_ = std::min(editPos_, count());
}

// The cell just after a shown key, as the last layout put it.
Cell KeyRecorder::endOfKey(int index) const {
  int row = lastRow_;
  while (row > kFirstRow && rowFirst_[row] > index) --row;
  int x = kFirstCol;
  for (int i = rowFirst_[row]; i <= index; ++i) x += width(i);
  return {x, row};
}

void KeyRecorder::blankFrom(int col, int row) {
  if (col <= kLastCol) s_.writeText(col, row, " ", kPastRow - col, s_.attrTitle);
}

void KeyRecorder::placeCursor(Cell cell) {
  cursor_ = cell;
  s_.setCursorPosition(cell.col, cell.row);
  s_.motionSumX = s_.motionSumY = 0;
}

void KeyRecorder::toggleMode() {
  insert_ = !insert_;
  s_.showStatus(insert_ ? "INSERT" : "REPLACE", 2);
}

void KeyRecorder::moveCursor(int dx, int dy) {
  int col = cursor_.col + dx;
  int row = cursor_.row;
  if (col > endCol_) {
    if (row == lastRow_)
      col = endCol_;
    else
      row = std::min(row + dy, lastRow_ - 1);
  } else {
    row += dy;
  }
  row = std::clamp(row, kFirstRow, lastRow_);
  col = std::min(std::max(col, kFirstCol), rowExtent_[row] - 1);
  placeCursor({col, row});
}

void KeyRecorder::takeEditPositionFromCursor() {
  if (cursor_ == editCell_) return;
  const int cursorRow = cursor_.row;
  int x = kFirstCol, y = cursorRow;
  for (int i = rowFirst_[cursorRow]; i < shownCount_; ++i) {
    const int w = width(i);
    if (x + w > kPastRow) {
      ++y;
      x = kFirstCol;
    }
    if (y > cursorRow || x + w > cursor_.col) {
      editPos_ = i;
      editCell_ = {x, y};
      return;
    }
    x += w;
  }
  editPos_ = count();
  editCell_ = {endCol_, lastRow_};
}

void KeyRecorder::store(KeyCode key) {
  takeEditPositionFromCursor();
  const bool named = keyText(key).shown();
  // Inserted, a key without a name would be taken out again at once: it changes nothing, and
  // the edit position stays on the key that the next one goes before.
  if (insert_ && !named) {
    s_.bell();
    return;
  }
  if (windowFullRefuses(key) || (named && !fitsWith(key))) {
    refuse();
    return;
  }
  makeRoom();
  KeyCode* k = keys();
  const int p = editPos_;
  Replaced replaced;
  if (insert_) {
    for (int i = count(); i >= p; --i) k[i + 1] = k[i];
    k[p] = key;
    ++seq_.keyCount;
  } else {
    replaced = {p, p == count() ? KeyCode{0} : k[p]};
    if (p == count()) ++seq_.keyCount;
    k[p] = key;
    k[count()] = 0;
  }
  editPos_ = p + 1;
  relayOutFrom(p, replaced);
}

bool KeyRecorder::windowFullRefuses(KeyCode key) const {
  if (lastRow_ != kLastRow || endCol_ < kFullFromCol) return false;
  if (insert_ || editPos_ == count()) return true;
  return !isOneCharacterKey(key) && isOneCharacterKey(keys()[editPos_]);
}

// Whether the sequence with `key` stored at the edit position still fits into the area.
bool KeyRecorder::fitsWith(KeyCode key) const {
  const int p = editPos_;
  if (p > shownCount_) return false;  // keys before it already find no room
  const Cell start = p == 0 ? kAreaStart : endOfKey(p - 1);
  int x = start.col, y = start.row;
  const int newCount = insert_ || p == count() ? count() + 1 : count();
  for (int i = p; i < newCount; ++i) {
    const KeyCode code = i == p ? key : keys()[insert_ ? i - 1 : i];
    const int w = keyText(code).length;
    if (x + w > kPastRow) {
      if (y == kLastRow) return false;
      ++y;
      x = kFirstCol;
    }
    x += w;
  }
  return true;
}

void KeyRecorder::refuse() {
  s_.showStatus("Macro Key Too Long", 1);
  beepPause(s_);
  s_.showStatus(kRecorderHint, 1);
}

void KeyRecorder::makeRoom() {
  if (!seq_.keys) {
    seq_.keyCapacity = 0;
    seq_.reserve(kKeyGrowth);
  } else if (seq_.keyCount >= seq_.keyCapacity - 2) {
    seq_.reserve(seq_.keyCapacity + kKeyGrowth);
  }
}

void KeyRecorder::deleteKey() {
  takeEditPositionFromCursor();
  const int p = editPos_;
  if (p == count()) return;
  KeyCode* k = keys();
  for (int i = p; i < count(); ++i) k[i] = k[i + 1];
  k[count()] = 0;
  --seq_.keyCount;
  relayOutFrom(p, {});
}

}  // namespace

void recordKeys(Screen& s, KeySequence& seq) {
  KeyRecorder(s, seq).run();
}

}  // namespace mme
