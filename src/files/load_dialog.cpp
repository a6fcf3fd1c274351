#include "files/load_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/change_history.h"
#include "files/save_flow.h"
#include "files/status_reporter.h"
#include "files/window_title.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

constexpr int kListCol = 62;
constexpr int kHeaderRow = 4;
constexpr int kFirstListRow = 5;
constexpr int kListRows = 10;
constexpr int kUpArrowCol = 64;
constexpr int kDownArrowCol = 75;
constexpr int kDeviceCol = 71;

// The screen under the list box and under the device box.
struct DialogSaves {
  std::array<pc::Cell, size_t{17} * 12> list{};
  std::array<pc::Cell, size_t{7} * 8> device{};
};

void drawHeader(Screen& s) {
  s.writeText(kListCol, kHeaderRow, "╓─↑─── C: ───↓─╖"_cp437, 1, s.attrCommandBox);
}

void setHome(LoadDialogState& d) {
  d.homeCol = 63;
  d.homeRow = kHeaderRow;
}

void noMoreFile(Screen& s) {
  s.showStatus("No More File", 1);
  s.bell();
}

// Reads the whole text file `name` stands for into `bytes`, but no more than any text file
// the editor writes can hold. The message for a failure, or none.
const char* readTextFile(Dos& dos, const char* name, std::vector<uint8_t>& bytes) {
  const int handle = dos.openFile(menuTextName(name).c_str());
  if (handle < 0) return kTextCannotOpen;
  uint8_t chunk[4096];
  int n = 0;
  while (bytes.size() <= kMaxTextFileSize && (n = dos.readFile(handle, chunk, sizeof chunk)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  dos.closeFile(handle);
  if (bytes.size() > kMaxTextFileSize) return kTextTooLarge;
  return n == 0 ? nullptr : kTextCannotOpen;  // a read error is no end of file
}

// The row under the pointer in the list: hint, highlight, and on a click the question.
// True when the user chose the entry.
bool pollListRow(Editor& ed, DialogSaves& saves) {
  Screen& s = ed.scr;
  LoadDialogState& d = ed.files.load;
  s.hideMouse();
  const int index = d.topIndex + s.mouseRow - kFirstListRow;
  const char* name = index < static_cast<int>(d.files.size()) ? d.files[index].name : nullptr;
  s.showHints(64, s.mouseRow, 12, "L_Btn - Select Menu File", name);
  if (s.leftClick == kClicked && name != nullptr) {
    if (ask(s, "L_Btn/Loading, R_Btn/Abort", true)) {
      s.showHints(0, 0, 0, nullptr, nullptr);
      s.restoreRect(kListCol, kHeaderRow, 17, 12, saves.list);
      d.chosen = index;
      s.showMouse();  // the pointer was hidden for this row: the hide must be matched
      return true;
    }
  }
  s.showMouse();
  return false;
}

// The drive field: the device box, then the list of the drive chosen. False when the
// dialog ends because the new drive has no list.
bool changeDevice(Editor& ed, DialogSaves& saves) {
  Screen& s = ed.scr;
  LoadDialogState& d = ed.files.load;
  const uint8_t remembered = ed.shell.currentDrive;
  if (chooseDevice(ed) == -1) ed.shell.currentDrive = remembered;
  s.showHints(0, 0, 0, nullptr, nullptr);
  if (ed.shell.currentDrive == remembered) {
    setHome(d);
    drawFileList(ed, -1);
  } else {
    s.restoreRect(kListCol, kHeaderRow, 17, 12, saves.list);
    if (buildFileList(ed) == -1) {
      // The drive the title bar and the next save assume must really be current again.
      ed.shell.currentDrive = remembered;
      ed.dos.selectDrive(remembered);
      s.showMouse();  // chooseDevice hid it
      return false;
    }
    drawHeader(s);
    setHome(d);
    drawFileList(ed, 1);
  }
  s.showMouse();
  return true;
}

void pollHeader(Editor& ed, int col) {
  Screen& s = ed.scr;
  LoadDialogState& d = ed.files.load;
  const int count = static_cast<int>(d.files.size());
  const bool clicked = s.leftClick == kClicked;
  if (col == kUpArrowCol) {
    s.showStatus("Scrolling File List", 1);
    if (!clicked || count <= kListRows) return;
    if (count - d.topIndex > kListRows) {
      ++d.topIndex;
      drawFileList(ed, 1);
    } else {
      noMoreFile(s);
    }
  } else if (col == kDownArrowCol) {
    s.showStatus("Scrolling File List", 1);
    if (!clicked) return;
    if (d.topIndex > 0) {
      --d.topIndex;
      drawFileList(ed, 1);
    } else {
      noMoreFile(s);  // also with no file at all: there is no entry to go back to
    }
  } else {
    s.showHints(0, 0, 0, nullptr, nullptr);
  }
}

}  // namespace

int buildFileList(Editor& ed) {
  Screen& s = ed.scr;
  LoadDialogState& d = ed.files.load;
  d.files.clear();
  d.topIndex = 0;
  if (ed.dos.selectDrive(ed.shell.currentDrive) < 0) {
    char message[24];
    std::snprintf(message, sizeof message, "Disk %c: Error", 'A' + ed.shell.currentDrive);
    reportFailure(s, message);
    return -1;
  }
  uint8_t area[43] = {};
  for (int rc = ed.dos.findFirst(area, "*.TMT", 0); rc == 0; rc = ed.dos.findNext()) {
    FileListEntry entry;
    std::memcpy(entry.name, area + 30, 13);
    d.files.push_back(entry);
  }
  if (d.files.empty()) {
    reportFailure(s, "Menu Data File (~.TMT) not Exist");
    return -1;
  }
  std::stable_sort(d.files.begin(), d.files.end(),
                   [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  return 0;
}

void drawFileList(Editor& ed, int mode) {
  Screen& s = ed.scr;
  LoadDialogState& d = ed.files.load;
  const int count = static_cast<int>(d.files.size());
  const int shown = std::min(count - d.topIndex, kListRows);
  if (mode == 1) {
    const char letter[2] = {static_cast<char>('A' + ed.shell.currentDrive), '\0'};
    s.writeText(69, kHeaderRow, letter, 1, s.attrCommandBox);
    for (int i = 0; i < shown; ++i) {
      const int row = kFirstListRow + i;
      char name[16];
      std::snprintf(name, sizeof name, "%12s", d.files[d.topIndex + i].name);
      s.writeText(kListCol, row, "║"_cp437, 1, s.attrCommandBox);
      s.writeText(63, row, " ", 15, s.attrCommandBox);
      s.writeText(77, row, "║"_cp437, 1, s.attrCommandBox);
      s.writeText(64, row, name, 1, s.attrCommandBox);
    }
    s.writeText(kListCol, kFirstListRow + shown, "╙──────────────╜"_cp437, 1, s.attrCommandBox);
  }
  s.confineMouse(63, kHeaderRow, 76, kHeaderRow + std::min(count, kListRows), d.homeCol, d.homeRow);
}

int chooseDevice(Editor& ed) {
  Screen& s = ed.scr;
  DialogSaves saves;
  s.hideMouse();
  s.saveRect(kDeviceCol, 4, 7, 8, saves.device);
  const char* const lines[] = {"╓────╖"_cp437, "║ A: ║"_cp437, "║ B: ║"_cp437, "║ C: ║"_cp437,
                               "║ D: ║"_cp437, "║ E: ║"_cp437, "║ F: ║"_cp437, "╙────╜"_cp437};
  int row = 4;
  for (const char* line : lines) s.writeText(kDeviceCol, row++, line, 1, s.attrDetailBox);
  s.confineMouse(72, 5, 75, 10, 72, 5);
  for (;;) {
    s.pollMouse();
    if (s.leftClick == kClicked || s.rightClick == kClicked) {
      const bool chosen = s.leftClick == kClicked;
      s.showHints(0, 0, 0, nullptr, nullptr);
      s.restoreRect(kDeviceCol, 4, 7, 8, saves.device);
      return chosen ? 0 : -1;
    }
    const int drive = s.mouseRow - 5;
    ed.shell.currentDrive = static_cast<uint8_t>(drive);
    char hint[12];
    std::snprintf(hint, sizeof hint, "Device %c:", 'A' + drive);
    s.showHints(73, s.mouseRow, 2, hint, nullptr);
  }
}

int chooseMenuFile(Editor& ed) {
  Screen& s = ed.scr;
  LoadDialogState& d = ed.files.load;
  DialogSaves saves;
  buildFileList(ed);  // on failure its message has been shown and the list is empty
  s.saveRect(kListCol, kHeaderRow, 17, 12, saves.list);
  drawHeader(s);
  setHome(d);
  drawFileList(ed, 1);
  for (;;) {
    s.pollMouse();
    if (s.rightClick == kClicked) {
      s.showHints(0, 0, 0, nullptr, nullptr);
      s.restoreRect(kListCol, kHeaderRow, 17, 12, saves.list);
      return -1;
    }
    const int row = s.mouseRow, col = s.mouseCol;
    if (row >= kFirstListRow && row < kFirstListRow + kListRows && pollListRow(ed, saves)) return 0;
    if (row != kHeaderRow) continue;
    if (col >= 68 && col <= 71) {
      s.showStatus("Change Device", 1);
      if (s.leftClick == kClicked && !changeDevice(ed, saves)) return -1;
    } else {
      pollHeader(ed, col);
    }
  }
}

int loadMenuData(Editor& ed) {
  Screen& s = ed.scr;
  s.showStatus("Get Menu Data Files", 1);
  if (chooseMenuFile(ed) == -1) return -1;
  char name[14];
  std::memcpy(name, ed.files.load.files[ed.files.load.chosen].name, sizeof name);
  ed.files.load.files.clear();
  return loadMenuFile(ed, name);
}

int loadMenuFile(Editor& ed, const char* name) {
  Screen& s = ed.scr;
  clearDocument(ed.doc, ed.state);
  ed.shell.documentReplaced = 1;
  std::vector<uint8_t> bytes;
  StatusReporter reporter(s);
  const char* readFailure = readTextFile(ed.dos, name, bytes);
  const bool read = readFailure == nullptr;
  if (!read) reportFailure(s, readFailure);
  const std::string step = std::string("Load ") + name;
  if (!read || readMenuText(ed.doc, bytes, reporter) != 0) {
    clearDocument(ed.doc, ed.state);
    drawTitleFileName(ed);  // no name stays in the title bar for a document that is gone
    rememberSavedDocument(ed);
    noteReplacement(ed, step);  // the document that was there can still come back
    return -1;
  }
  checkDocument(ed.doc);
  setCurrentFileName(ed, name);
  rememberSavedDocument(ed);
  noteReplacement(ed, step);
  return 0;
}

}  // namespace mme
