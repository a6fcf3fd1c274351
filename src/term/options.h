// The host's own command line and the choice of display: the editor reads no command line,
// the host does, for the machine it emulates.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "term/frame_writer.h"
#include "term/start_file.h"

namespace term {

// --drive X=FILE: a drive on a disk image's FAT volume.
struct ImageDriveOption {
  int drive = 0;
  std::filesystem::path file;  // absolute
  int partition = 0;           // 0: the volume itself or the first FAT partition; 1-4: that one
};

struct HostOptions {
  std::vector<std::pair<int, std::filesystem::path>> drives;  // drive number (0 = A:), directory
  std::vector<ImageDriveOption> images;
  bool mono = false;
  std::string tryImage;  // --try: a compiled image to try instead of editing
  std::string tryLog;    // --try-log: where the try-out writes its events
  std::string file;      // the file (or directory) to open in the editor, as given
  StartFile start;       // where it is, once resolved against the drives
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  HostOptions options;
  std::string error;  // one line for standard error; empty when the options are good
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

// What the display and the terminal offer.
struct DisplayFacts {
  bool monoOption = false;
  const char* noColor = nullptr;    // $NO_COLOR
  const char* colorTerm = nullptr;  // $COLORTERM
  int terminalColours = 8;          // from terminfo; 8 when it does not say
  const char* sty = nullptr;        // $STY: inside GNU screen
  const char* tmux = nullptr;       // $TMUX: inside tmux
};

// Monochrome with --mono, with NO_COLOR set, or on a terminal of fewer than 8 colours;
// 24-bit colour when the terminal declares it, except inside GNU screen, which has none
// whatever the terminal outside it says.
ColourMode chooseColourMode(const DisplayFacts& facts);

// Which terminal mme runs in, as its environment tells.
struct TerminalFacts {
  const char* term = nullptr;          // $TERM
  const char* vteVersion = nullptr;    // $VTE_VERSION: a terminal built on VTE
  const char* xtermVersion = nullptr;  // $XTERM_VERSION: xterm
  const char* kittyWindow = nullptr;   // $KITTY_WINDOW_ID: kitty
  const char* sty = nullptr;           // $STY: inside GNU screen
  const char* tmux = nullptr;          // $TMUX: inside tmux
};

// Whether the terminal is known to take a program's request for its size (XTWINOPS 8):
// VTE's terminals and rxvt do; xterm refuses it unless its window operations are allowed,
// kitty never takes it, and inside tmux or screen the window is not the program's to size.
// The variables of a terminal started from another tell the inner one.
bool takesSizeRequests(const TerminalFacts& facts);

}  // namespace term
