// The virtual PC: display, keyboard, mouse driver and disk, driven by a host.
#pragma once

#include <array>
#include <cstring>

#include "pc/disk.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/video.h"

namespace pc {

// The 80 x 25 picture the user sees: video memory with the mouse pointer drawn over it,
// and the BIOS text cursor.
// The cells lie row by row as in video memory, so that a frame is copied and compared as
// plain memory.
struct Frame {
  std::array<Cell, size_t{kColumns} * kRows> cells{};
  bool cursorVisible = false;
  int cursorCol = 0, cursorRow = 0;
  Cell& at(int col, int row) { return cells[row * kColumns + col]; }
  const Cell& at(int col, int row) const { return cells[row * kColumns + col]; }
  bool operator==(const Frame& other) const {
    return cursorVisible == other.cursorVisible && cursorCol == other.cursorCol &&
           cursorRow == other.cursorRow &&
           std::memcmp(cells.data(), other.cells.data(), sizeof cells) == 0;
  }
};

struct MachineConfig {
  bool monochrome = false;
};

class Machine {
 public:
  Machine(Host& host, MachineConfig config = {});

  Host& host() { return *host_; }
  Video video;
  Keyboard keyboard;
  MouseDriver mouse;
  Disk disk;

  void int10(Regs& r) { video.int10(r); }
  void int16(Regs&) {}  // the keyboard service; the one call the editor makes has no effect
  void int33(Regs& r);
  // INT 21h 06h: DL = FFh reads a key without waiting (-1 when none), other DL writes it
  // to the console, where only BEL means anything.
  int consoleIo(uint8_t dl);
  uint8_t inPort(uint16_t port) const { return video.inPort(port); }

  void pause(int milliseconds) { host_->pause(*this, milliseconds); }
  void standardOutput(std::string_view bytes) { host_->standardOutput(*this, bytes); }
  void windowTitle(std::string_view title) { host_->windowTitle(*this, title); }

  Frame frame() const;

  // Whether the program reads the keyboard in the loop it runs now: it asked for a key since
  // its last mouse poll, or between its last two. Then every key is its input, as text.
  bool readingKeys() const { return keyAsked_ || keyAskedBeforeLastPoll_; }

 private:
  Host* host_;
  bool keyAsked_ = false;
  bool keyAskedBeforeLastPoll_ = false;
};

}  // namespace pc
