#include "files/save_flow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/change_history.h"
#include "files/dos_file_sink.h"
#include "files/save_leftovers.h"
#include "files/status_reporter.h"
#include "files/window_title.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr int kTitleFieldCol = 64;
constexpr int kTitleFieldWidth = 14;

// Copies `text` into a buffer of `size` bytes, cut to fit.
void copyText(char* buffer, size_t size, const std::string& text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Applies the drive prefixes of `text` and finds the name in it: [start, end).
// False when a drive cannot be selected.
bool parseFileName(Editor& ed, const char* text, int& start, int& end) {
  Screen& s = ed.scr;
  const int length = static_cast<int>(std::strlen(text));
  start = 0;
  int lastDot = -1;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '.') lastDot = i;
    if (text[i] != ':') continue;
    start = i + 1;
    // A ':' with no letter before it names no drive.
    const int drive = i > 0 ? text[i - 1] - 'A' : -1;
    if (drive < 0 || drive >= 26 || ed.dos.selectDrive(drive) < 0) {
      reportFailure(s, "Change Disk Error");
      return false;
    }
    ed.shell.currentDrive = static_cast<uint8_t>(drive);
  }
  // A '.' before the name's start belongs to the prefix: the name runs to the end.
  end = lastDot >= start ? lastDot : length;
  return true;
}

// The name in the file name buffer with another extension.
void setExtension(char* fileName, const char* extension) {
  char* dot = std::strrchr(fileName, '.');
  if (dot != nullptr) *dot = '\0';
  std::strcat(fileName, extension);
}

}  // namespace

void setCurrentFileName(Editor& ed, const char* name) {
  std::string full(1, static_cast<char>('A' + ed.shell.currentDrive));
  full += ':';
  full += name;
  setFullFileName(ed, full);
}

void setFullFileName(Editor& ed, const std::string& fullName) {
  copyText(ed.doc.currentFileName, sizeof ed.doc.currentFileName, fullName);
  drawTitleFileName(ed);
}

void drawTitleFileName(Editor& ed) {
  Screen& s = ed.scr;
  s.hideMouse();
  s.writeText(kTitleFieldCol, 1, " ", kTitleFieldWidth, s.attrTitle);
  s.writeText(kTitleFieldCol, 1, ed.doc.currentFileName, 1, s.attrFileName);
  s.showMouse();
}

int enterFileName(Editor& ed) {
  Screen& s = ed.scr;
  char* buffer = ed.files.fileName;
  s.showStatus("Keyin Menu Data File Name (~.TMT)", 1);
  std::snprintf(buffer, sizeof ed.files.fileName, "%s", ed.doc.currentFileName);
  EntryBoxSave save;
  editText(s, 62, 5, "File", buffer, 1, save);
  if (buffer[0] == '\0') return -1;
  for (char* p = buffer; *p != '\0'; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  int start = 0, end = 0;
  if (!parseFileName(ed, buffer, start, end)) return -1;
  if (end - start > 8) {
    reportFailure(s, "File Name Too Long (>8)");
    return -1;
  }
  char name[sizeof ed.files.fileName] = {};
  std::memcpy(name, buffer + start, end - start);
  copyText(buffer, sizeof ed.files.fileName, std::string(name) + ".TMT");
  s.showStatus(buffer, 2);
  setExtension(buffer, ".TMU");
  if (!ask(s, "Are You Sure ? ( L_Btn/YES )", false)) return -1;
  // A name DOS would refuse fails here as DOS's own create would. The image is written
  // beside the file it replaces and put in place only with the text file.
  const int handle = ed.dos.validFileName(buffer) ? ed.dos.createReplacement(buffer) : -1;
  if (handle < 0) {
    reportFailure(s, "File Open Error (~.TMU)");
    return -1;
  }
  s.showStatus("Disk I/O", 1);
  return handle;
}

namespace {

// Both files of one save, put in place together once both are complete, so that a failed
// save leaves the previous files as they were.
struct SaveFiles {
  int image = -1;
  int text = -1;
};

// The image through its handle, then the text file, then both put in place. -1 when
// anything failed (after its own message).
int writeBothFiles(Editor& ed, SaveFiles& files) {
  Screen& s = ed.scr;
  StatusReporter reporter(s);
  DosFileSink image(ed.dos, files.image);
  if (writeImage(ed.doc, image, reporter, ed.files.imageTooLarge) != 0) {
    image.close();
    return -1;
  }
  setExtension(ed.files.fileName, ".TMT");
  files.text = ed.dos.createReplacement(ed.files.fileName);
  if (files.text < 0) {
    reportFailure(s, kTextOpenForWrite);
    return -1;
  }
  DosFileSink text(ed.dos, files.text);
  if (writeMenuText(ed.doc, text) != 0) {
    text.close();
    return -1;
  }
  const int handles[] = {files.image, files.text};
  return ed.dos.commitReplacements(handles);
}

}  // namespace

int saveMenuData(Editor& ed) {
  Screen& s = ed.scr;
  ed.files.imageTooLarge = 0xFF;
  layoutImage(ed.doc);
  SaveFiles files;
  files.image = enterFileName(ed);
  if (files.image < 0 || writeBothFiles(ed, files) != 0) {
    ed.dos.discardReplacement(files.image);
    ed.dos.discardReplacement(files.text);
    reportFailure(s, "Disk I/O Error, Abort Save");
    // A disk that failed halfway may have kept old files from going back: say what is where.
    for (const std::string& line : unrestoredSaveMessages(ed.dos.unrestoredCommit()))
      reportFailure(s, line.c_str());
    // What the disk knows of the failure (an image in use, damaged or full) comes next.
    if (ed.dos.failureReason()[0] != '\0') reportFailure(s, ed.dos.failureReason());
    return -1;
  }
  if (ed.doc.currentFileName[0] == '\0') {
    setCurrentFileName(ed, ed.files.fileName);
  }
  rememberSavedDocument(ed);
  noteSaved(ed);
  return 0;
}

}  // namespace mme
