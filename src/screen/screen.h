// The editor's only way to the machine: the text screen with its colour roles, status
// zones and highlight bar, the keyboard and the mouse driver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "model/document.h"
#include "pc/machine.h"

namespace mme {

// Click states of a button: idle, held, just released (a click).
constexpr uint8_t kIdle = 0;
constexpr uint8_t kHeld = 1;
constexpr uint8_t kClicked = 2;

// The middle button's bit in the buttons that a poll reports.
constexpr int16_t kMiddleButtonBit = 4;

struct ScreenState {
  uint16_t videoSegment = pc::kColourSegment;

  // Colour roles, set once by applyColourScheme.
  uint16_t attrTitle = 0x07;
  uint16_t attrPanel = 0x07;
  uint16_t attrStatus = 0x07;
  uint16_t attrStatusRight = 0x07;
  uint16_t attrFileName = 0x07;
  uint16_t attrField = 0x07;
  uint16_t attrCommandBox = 0x07;
  uint16_t attrDetailBox = 0x07;
  uint16_t attrEntryLabel = 0x07;
  uint16_t attrRecorder = 0x07;
  uint16_t attrKeyName = 0x07;
  uint16_t attrKeyChar = 0x07;

  // The one highlighted run of cells.
  int16_t highlightCol = 0;
  int16_t highlightRow = 0;
  int16_t highlightLength = 0;

  // The mouse register block: AX, BX, CX, DX in and out of mouseCall.
  int16_t mouseFn = 0;
  int16_t mouseButtons = 0;
  int16_t mouseCol = 0;
  int16_t mouseRow = 0;

  uint8_t leftClick = kIdle;
  uint8_t rightClick = kIdle;

  // The cell of the click that opened the box now open.
  int16_t clickCol = 0;
  int16_t clickRow = 0;

  // Mouse motion in mickeys added up by readInput in motion mode; cleared by its caller.
  int16_t motionSumX = 0;
  int16_t motionSumY = 0;
};

// The no-change mark, which showStatus takes like a null text.
inline const char* const kNoText = nullptr;

class Screen : public ScreenState {
 public:
  explicit Screen(pc::Machine& machine) : pc_(machine) {}

  // Video.
  bool initVideo();
  void applyColourScheme(bool monochrome);
  void setTextMode();
  void hideTextCursor();
  void showTextCursor();
  void setCursorPosition(int col, int row);
  void writeText(int col, int row, const char* text, int repeat, int attr);
  void invertCells(int col, int row, int count);
  void saveRect(int col, int row, int width, int height, std::span<pc::Cell> buffer);
  void restoreRect(int col, int row, int width, int height, std::span<const pc::Cell> buffer);

  // Status line and highlight. A null text blanks the zone.
  void showStatus(const char* text, int zone);
  void showHints(int col, int row, int length, const char* text1, const char* text2);
  // Switches the highlight bar off and forgets it; the zones keep their texts.
  void clearHighlight();

  // Keyboard and console.
  KeyCode readKey();
  // Takes the first waiting key whose code is one of `codes` out of the keyboard buffer,
  // leaving the others for whoever reads keys next; not a read of the keyboard.
  std::optional<pc::Keystroke> takeKey(std::span<const int> codes);
  void flushKeyboard();
  void keyboardFunctionFF();
  void bell();
  void writeStandardOutput(const char* text);
  // The host's window title (UTF-8), outside the PC's screen.
  void setWindowTitle(std::string_view title);
  void pause(int milliseconds);

  // Mouse.
  void mouseCall();
  void mouseFunction(int function);  // a call with only AX set, such as 1 (show) or 2 (hide)
  void hideMouse() { mouseFunction(2); }
  void showMouse() { mouseFunction(1); }
  void pollMouse();
  // Whether the last poll found the middle button down; it has no click state of its own.
  bool middleDown() const { return (mouseButtons & kMiddleButtonBit) != 0; }
  void confineMouse(int left, int top, int right, int bottom, int col, int row);
  // While a question waits for its click: a press anywhere answers it, not only in the range.
  void takePressesAnywhere(bool on) { pc_.mouse.takePressesAnywhere(on); }

  // Called by the first poll after one that saw a button change or after a key was read: the
  // input has been acted on by then, wherever the loop that polls runs, and only such input
  // changes the document. A poll that only hovers costs a flag's test.
  void afterInputActedOn(std::function<void()> hook) { afterInput_ = std::move(hook); }

 private:
  void waitForRetrace() const;
  void updateClickState(uint8_t& state, bool down);
  uint32_t offsetOf(int col, int row) const { return static_cast<uint32_t>(row * 160 + col * 2); }

  pc::Machine& pc_;
  std::function<void()> afterInput_;
  bool inputToActOn_ = false;
  int16_t buttonsSeen_ = 0;
};

}  // namespace mme
