/*
 * Draws value fields and entry boxes and runs the loops that wait for the user. editText and
 * editNumber save the cells under the box, draw it, then take keys from readInput until Enter or a
 * click, redrawing the value after each accepted key, and closeEntryBox puts the cells back. How
 * an entry ended is read from the screen's click states, which stay as the last poll left them.
 * Questions use waitForAnswer, which polls the mouse and reads no keys.
 */
#include "screen/widgets.h"

#include <cstdio>
#include <cstring>

#include "model/cp437.h"

namespace mme {

namespace {

constexpr int kEntryFrameAttr = 0x07;
constexpr int kEntryTextAttr = 0x0E;
// Long enough to read a message; the terminal ends it early on a key or a press.
constexpr int kBeepPauseMs = 1500;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kBackspace = 8;
// The negated scan code that readKey returns for Delete.
constexpr KeyCode kDelete = -83;

bool isDeleteKey(KeyCode key) {
  return key == kBackspace || key == kDelete;
}

// Tells only that the entry is over; the caller must test rightClick itself to tell a cancel from
// an accept.
bool endsEntry(const Screen& s, KeyCode key) {
  return key == kEnter || s.rightClick == kClicked || s.leftClick == kClicked;
}

// The text stands right-aligned in the field, so every typed character lands on its last cell:
// the cursor marks that cell, inside the frame.
void showEntryCursor(Screen& s, int col, int row) {
  s.showTextCursor();
  s.setCursorPosition(col + 10, row + 1);
}

// The null hints also blank both status zones, removing the copy of the typed value from zone 2.
void closeEntryBox(Screen& s, int col, int row, std::span<const pc::Cell> saveBuf) {
  s.hideTextCursor();
  s.showHints(0, 0, 0, nullptr, nullptr);
  s.restoreRect(col, row, 12, 3, saveBuf);
}

// A press anywhere answers while a question or an entry box waits, and only then: on the PC
// the pointer could not leave the range, so a click was always inside it.
class PressesAnywhere {
 public:
  explicit PressesAnywhere(Screen& s) : s_(s) { s_.takePressesAnywhere(true); }
  // Ending the mode in the destructor covers every way out of the waiting loops, an exception
  // included.
  ~PressesAnywhere() { s_.takePressesAnywhere(false); }
  PressesAnywhere(const PressesAnywhere&) = delete;
  PressesAnywhere& operator=(const PressesAnywhere&) = delete;

 private:
  Screen& s_;
};

}  // namespace

// The two fixed words take ten cells whatever length says. A plain field without a title, or a
// no-change field other than an option, becomes length blanks, so length must not be 0, which
// writeText takes as 256.
void drawFieldValue(Screen& s, int col, int row, const char* title, int length, FieldKind kind,
                    bool noChange) {
  const int attr = s.attrField;
  if (title == nullptr && !noChange && (kind == kFieldGlobal || kind == kFieldOption)) {
    s.writeText(col, row, "NO DEFINED", 1, attr);
    return;
  }
  if (noChange && kind == kFieldOption) {
    s.writeText(col, row, "NO CHANGE ", 1, attr);
    return;
  }
  if (title == nullptr || noChange) {
    s.writeText(col, row, " ", length, attr);
    return;
  }
  char shown[kTitleSize] = {};
  // Cut to the field and to kMaxTitle, which leaves room for the terminator; a title need not end
  // within that span.
  const int n = static_cast<int>(strnlen(title, length < kMaxTitle ? length : kMaxTitle));
  std::memcpy(shown, title, n);
  s.writeText(col, row, shown, 1, attr);
  if (n < length) s.writeText(col + n, row, " ", length - n, attr);
}

void drawFieldValue(Screen& s, int col, int row, const Target& target, int length, FieldKind kind) {
  const Titled* record = target.record();
  drawFieldValue(s, col, row, record ? record->title : nullptr, length, kind, target.isNoChange());
}

void beepPause(Screen& s) {
  s.bell();
  s.pause(kBeepPauseMs);
}

void reportFailure(Screen& s, const char* message) {
  s.showStatus(message, 1);
  beepPause(s);
}

void flashMessage(Screen& s, const char* message) {
  reportFailure(s, message);
  s.showStatus(nullptr, 1);
}

void drawEntryBox(Screen& s, int col, int row, const char* label) {
  using namespace mme::literals;
  s.writeText(col, row, "╔══════════╗"_cp437, 1, kEntryFrameAttr);
  s.writeText(col, row + 1, "║          ║"_cp437, 1, kEntryFrameAttr);
  s.writeText(col, row + 2, "╚══════════╝"_cp437, 1, kEntryFrameAttr);
  const int length = static_cast<int>(std::strlen(label));
  // Centred over the top frame, so it is drawn after it: a label of 5 starts at col + 3. One
  // longer than 12 would stick out of the box.
  s.writeText(col + (12 - length) / 2, row, label, 1, s.attrEntryLabel);
}

void drawEntryValue(Screen& s, int col, int row, const char* text) {
  s.showStatus(text, 2);
  // Blanked first, since a value shortened by a delete would leave its old first character
  // standing.
  s.writeText(col + 1, row + 1, " ", 10, kEntryTextAttr);
  const int length = static_cast<int>(std::strlen(text));
  // The last character always lands on col + 10: three letters start at col + 8, and of 14
  // characters the last ten show, from index 4 on. Zone 2 carries the longer text.
  if (length <= 10)
    s.writeText(col + 11 - length, row + 1, text, 1, kEntryTextAttr);
  else
    s.writeText(col + 1, row + 1, text + length - 10, 1, kEntryTextAttr);
}

void editText(Screen& s, int col, int row, const char* label, char* buffer, int keepText,
              std::span<pc::Cell> saveBuf) {
  // Keeps the 12 x 3 box on the screen and off the status line: at most columns 68 to 79 and rows
  // 21 to 23.
  row = row < 21 ? row : 21;
  col = col < 68 ? col : 68;
  s.saveRect(col, row, 12, 3, saveBuf);
  drawEntryBox(s, col, row, label);
  int length = 0;
  if (keepText == 1) {
    length = static_cast<int>(strnlen(buffer, kMaxTitle));
    buffer[length] = '\0';
    drawEntryValue(s, col, row, buffer);
  } else {
    buffer[0] = '\0';
  }
  showEntryCursor(s, col, row);
  // Keys typed before the box opened must not end up in the entry.
  s.flushKeyboard();
  const PressesAnywhere anywhere(s);
  for (;;) {
    const KeyCode key = readInput(s, kClickMode);
    if (endsEntry(s, key)) break;
    if (isDeleteKey(key)) {
      length = length > 0 ? length - 1 : 0;
    } else if (key >= 32 && key <= 122) {
      buffer[length++] = static_cast<char>(key);
    } else {
      s.bell();
      continue;
    }
    if (length >= kTitleSize) {
      flashMessage(s, "Too Long ( Max. 25 )");
      // The key that overflowed is dropped by moving the terminator back to kMaxTitle, and the
      // entry goes on with the rest.
      length = kMaxTitle;
    }
    buffer[length] = '\0';
    drawEntryValue(s, col, row, buffer);
  }
  if (s.rightClick == kClicked) buffer[0] = '\0';
  closeEntryBox(s, col, row, saveBuf);
}

namespace {

// The typed digits' true value; a text too long to mean anything counts as too large.
int32_t digitValue(const char* digits) {
  int32_t v = 0;
  // An empty text gives 0, so callers also test the length to tell it from a typed 0.
  for (const char* p = digits; *p != '\0' && v <= 99999; ++p) v = v * 10 + (*p - '0');
  return v;
}

}  // namespace

// The box is not clamped as in editText, so the caller must pass a position where it fits. Digits
// cannot give a negative number, which leaves -1 free to mean no value.
void editNumber(Screen& s, int col, int row, const char* label, int16_t& value, int max, int min,
                std::span<pc::Cell> saveBuf) {
  s.saveRect(col, row, 12, 3, saveBuf);
  drawEntryBox(s, col, row, label);
  showEntryCursor(s, col, row);
  s.flushKeyboard();
  char digits[10] = {};
  int length = 0;
  char message[43] = {};
  const PressesAnywhere anywhere(s);
  for (;;) {
    // A message left by the previous pass is shown here, then the entry starts again from nothing.
    // Because of this restart, length never passes 6 and digits cannot overflow.
    if (message[0] != '\0') {
      s.showStatus(message, 1);
      beepPause(s);
      digits[0] = '\0';
      s.showStatus(nullptr, 2);
      drawEntryBox(s, col, row, label);
      drawEntryValue(s, col, row, "");
      length = 0;
      message[0] = '\0';
    }
    const KeyCode key = readInput(s, kClickMode);
    if (endsEntry(s, key)) {
      const int32_t v = digitValue(digits);
      // The minimum is judged only at the end, since a good number may begin too small: with a
      // minimum of 10, typing 15 passes through 1.
      if (v < min && length != 0) {
        std::snprintf(message, sizeof message, "Too small ( Min=%5d )", min);
        continue;
      }
      value = static_cast<int16_t>(s.rightClick == kClicked || length == 0 ? -1 : v);
      break;
    }
    if (isDeleteKey(key)) {
      length = length > 0 ? length - 1 : 0;
    } else if (key >= '0' && key <= '9') {
      digits[length++] = static_cast<char>(key);
    } else {
      s.bell();
      continue;
    }
    digits[length] = '\0';
    drawEntryValue(s, col, row, digits);
    s.showStatus(digits, 2);
    // Judged by the digits' true value: a five-digit number above 32767 must not wrap
    // into range.
    const int32_t v = digitValue(digits);
    if ((v > max && length != 0) || length > 5 || v > 32767)
      std::snprintf(message, sizeof message, "Too Large ( Max=%5d )", max);
  }
  closeEntryBox(s, col, row, saveBuf);
}

bool waitForAnswer(Screen& s) {
  const PressesAnywhere anywhere(s);
  for (;;) {
    // Polling before the tests turns the click that led to the question back to idle, so it cannot
    // answer it.
    s.pollMouse();
    if (s.leftClick == kClicked) return true;
    if (s.rightClick == kClicked) return false;
  }
}

bool ask(Screen& s, const char* question, bool withBell) {
  s.showStatus(question, 1);
  if (withBell) s.bell();
  return waitForAnswer(s);
}

KeyCode readInput(Screen& s, int mode) {
  for (;;) {
    const KeyCode key = s.readKey();
    if (key != 0) return key;
    s.pollMouse();
    if (mode == kMotionMode) {
      if (s.leftClick != kIdle || s.rightClick != kIdle || s.middleDown()) return 0;
      // Function 11 returns the mickeys moved since its last call, replacing the pointer's cell in
      // mouseCol and mouseRow.
      s.mouseFunction(11);
      s.motionSumX = static_cast<int16_t>(s.motionSumX + s.mouseCol);
      s.motionSumY = static_cast<int16_t>(s.motionSumY + s.mouseRow);
      // Division drops the fraction, but the sums keep it, so slow motion adds up: 5 gives no
      // cell, 5 more make 10 and give one.
      s.mouseCol = static_cast<int16_t>(s.motionSumX / 8);
      s.mouseRow = static_cast<int16_t>(s.motionSumY / 8);
      if (s.mouseCol != 0 || s.mouseRow != 0) return 0;
    } else if (s.leftClick == kClicked || s.rightClick == kClicked) {
      return 0;
    }
  }
}

}  // namespace mme
