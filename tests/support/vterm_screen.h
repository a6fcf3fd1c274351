// A terminal emulator (libvterm) for the tests: bytes in, cells and modes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace mmetest {

struct EmulatedCell {
  std::string text;                // UTF-8, " " for an empty cell
  uint32_t fg = 0, bg = 0;         // 0xRRGGBB as the emulator resolves the colours
  int fgIndex = -1, bgIndex = -1;  // the palette entries, for colours given by number
  bool bold = false, underline = false, blink = false, reverse = false;
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(int cols, int rows);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void feed(std::string_view bytes);
  EmulatedCell cell(int col, int row) const;
  std::string rowText(int row, int col = 0, int width = -1) const;
  // What the emulator answered to queries, taken out.
  std::string takeAnswers();

  bool altScreen = false;
  bool cursorVisible = true;
  int mouseMode = 0;  // 0 none; the emulator's VTERM_PROP_MOUSE otherwise
  int cursorShape = 0;
  int bells = 0;      // BEL characters received
  std::string title;  // the window title last set (OSC 2)
  int cursorCol() const;
  int cursorRow() const;

 private:
  static int onTermProp(int prop, void* value, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  std::string answers_;
  int cols_;
};

}  // namespace mmetest
