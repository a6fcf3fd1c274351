// The load dialog: a scrolling list of the *.TMT files of a drive, a device box for A: to F:,
// and loading the chosen file into a fresh document.
#pragma once

namespace mme {

struct Editor;

// The Load command; sets documentReplaced to 1 whenever it replaced the document.
// -1 when no file was read.
int loadMenuData(Editor& ed);
// Replaces the document by the text file `name` (a DOS name) on currentDrive, as the dialog
// does with the file chosen; on failure its message has been shown and the document is the
// initial one. Sets documentReplaced to 1. 0, or -1.
int loadMenuFile(Editor& ed, const char* name);
// 0 with the chosen entry set, or -1.
int chooseMenuFile(Editor& ed);
// The list of currentDrive's files; -1 on failure (the message has been shown).
int buildFileList(Editor& ed);
// 1: the drive letter, the entries from the top one and the footer, then the mouse confined;
// -1: the mouse confined only.
void drawFileList(Editor& ed, int mode);
// 0 when a drive was chosen (it is then currentDrive), -1 when left with the right button.
int chooseDevice(Editor& ed);

}  // namespace mme
