// What the File box, the save flow and the load dialog keep between their steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mme {

// One file of the load dialog's list: the name as the directory search gives it.
struct FileListEntry {
  char name[14] = {};
};

struct LoadDialogState {
  std::vector<FileListEntry> files;  // sorted by name
  int topIndex = 0;                  // the entry on the first list row
  int chosen = -1;
  // Where drawFileList puts the pointer when it confines it.
  int homeCol = 63;
  int homeRow = 4;
};

struct FileState {
  // The name enterFileName builds: NAME.TMU while the image is written, then NAME.TMT.
  char fileName[26] = {};
  uint8_t imageTooLarge = 0;
  LoadDialogState load;
  // What the document held when it was last loaded, saved or started afresh (its text file's
  // content), so that the window title can tell whether it has changed since.
  std::string savedContent;
  // The record of unsaved work last handed to the host's journal; empty while none is kept.
  std::string keptWork;
};

}  // namespace mme
