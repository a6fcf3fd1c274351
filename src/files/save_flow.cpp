#include "files/save_flow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/dos_file_sink.h"
#include "files/status_reporter.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

namespace {

// Both files are written under these names first and renamed into place once both are
// complete, so that a failed save never leaves the previous files emptied or half-written.
// They are valid DOS names that no "*.TMT" search lists.
constexpr const char* kTempImage = "~MMESAVE.$MU";
constexpr const char* kTempText = "~MMESAVE.$MT";
// The previous files wait under these names until the new ones stand in their place.
constexpr const char* kOldImage = "~MMESAVE.$OU";
constexpr const char* kOldText = "~MMESAVE.$OT";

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

void discardTemporaryFiles(Dos& dos) {
  dos.removeFile(kTempImage);
  dos.removeFile(kTempText);
}

// Moves `name` aside to `aside` when it exists; false when it exists and cannot be moved.
bool moveAside(Dos& dos, const char* name, const char* aside) {
  return !dos.fileExists(name) || dos.renameFile(name, aside) == 0;
}

// Puts back what moveAside took away.
void moveBack(Dos& dos, const char* aside, const char* name) {
  if (dos.fileExists(aside)) dos.renameFile(aside, name);
}

// Renames the two complete temporary files over the image and the text file. The old files
// are moved aside first, so that a failure at any step puts them back as they were.
bool putInPlace(Dos& dos, const char* imageName, const char* textName) {
  if (!moveAside(dos, imageName, kOldImage)) return false;
  if (!moveAside(dos, textName, kOldText)) {
    moveBack(dos, kOldImage, imageName);
    return false;
  }
  const bool imagePlaced = dos.renameFile(kTempImage, imageName) == 0;
  if (!imagePlaced || dos.renameFile(kTempText, textName) != 0) {
    if (imagePlaced) dos.renameFile(imageName, kTempImage);
    moveBack(dos, kOldImage, imageName);
    moveBack(dos, kOldText, textName);
    return false;
  }
  dos.removeFile(kOldImage);
  dos.removeFile(kOldText);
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
  copyText(ed.doc.currentFileName, sizeof ed.doc.currentFileName, full);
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
  for (char* p = buffer; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(*p));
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
  // A name DOS would refuse fails here as DOS's own create would.
  const int handle = ed.dos.validFileName(buffer) ? ed.dos.createFile(kTempImage) : -1;
  if (handle < 0) {
    reportFailure(s, "File Open Error (~.TMU)");
    return -1;
  }
  s.showStatus("Disk I/O", 1);
  return handle;
}

namespace {

// The image into its temporary file through `handle`, then the text file; both renamed
// into place at the end. -1 when anything failed (after its own message).
int writeBothFiles(Editor& ed, int handle) {
  Screen& s = ed.scr;
  StatusReporter reporter(s);
  DosFileSink image(ed.dos, handle);
  if (writeImage(ed.doc, image, reporter, ed.files.imageTooLarge) != 0) {
    image.close();
    return -1;
  }
  setExtension(ed.files.fileName, ".TMT");
  const int textHandle = ed.dos.createFile(kTempText);
  if (textHandle < 0) {
    reportFailure(s, kTextOpenForWrite);
    return -1;
  }
  DosFileSink text(ed.dos, textHandle);
  if (writeMenuText(ed.doc, text) != 0) {
    text.close();
    return -1;
  }
  char imageName[sizeof ed.files.fileName];
  std::snprintf(imageName, sizeof imageName, "%s", ed.files.fileName);
  setExtension(imageName, ".TMU");
  return putInPlace(ed.dos, imageName, ed.files.fileName) ? 0 : -1;
}

}  // namespace

int saveMenuData(Editor& ed) {
  Screen& s = ed.scr;
  ed.files.imageTooLarge = 0xFF;
  layoutImage(ed.doc);
  const int handle = enterFileName(ed);
  if (handle < 0 || writeBothFiles(ed, handle) != 0) {
    discardTemporaryFiles(ed.dos);
    reportFailure(s, "Disk I/O Error, Abort Save");
    return -1;
  }
  if (ed.doc.currentFileName[0] == '\0') {
    setCurrentFileName(ed, ed.files.fileName);
  }
  return 0;
}

}  // namespace mme
