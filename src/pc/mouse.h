// The mouse driver behind INT 33h, fed by the host with the pointer's cell and buttons.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "pc/video.h"

namespace pc {

class Host;
class Machine;

constexpr int kPixelsPerCell = 8;
constexpr int kMickeysPerCell = 8;

// The bits of function 3's BX.
enum class Button : uint8_t { Left = 1, Right = 2, Middle = 4 };

class MouseDriver {
 public:
  // INT 33h with the function in AX; the registers come back as the driver leaves them.
  void int33(Machine& machine, Regs& r);

  // From the host: the device is over cell (col, row); a button went down or up.
  void hostMove(int col, int row);
  void hostButton(Button button, bool down);

  // What the presented frame shows: the pointer cell and its text-cursor masks.
  bool pointerVisible() const { return installed_ && visibility_ == 0; }
  int pointerCol() const { return x_ / kPixelsPerCell; }
  int pointerRow() const { return y_ / kPixelsPerCell; }
  // The cell word (character low, attribute high) as the pointer shows it.
  uint16_t cursorWord(uint16_t cellWord) const { return (cellWord & screenMask_) ^ cursorMask_; }

  int x() const { return x_; }
  int y() const { return y_; }
  int visibility() const { return visibility_; }

 private:
  struct Event {
    enum Kind : uint8_t { Move, Press, Release } kind;
    int col = 0, row = 0;
    Button button = Button::Left;
  };
  struct Answer {
    uint16_t buttons, x, y;
    bool operator==(const Answer&) const = default;
  };

  void reset();
  void poll(Machine& machine, Regs& r);
  bool applyEvents();  // up to and including one button change; true when anything changed
  void moveTo(int col, int row);
  void clampPosition();
  void forgetAnswers() { answersSeen_ = 0; }

  bool installed_ = false;
  int visibility_ = -1;  // 0 visible; each hide takes one off, each show gives one back up to 0
  int x_ = 320, y_ = 96;
  int minX_ = 0, maxX_ = kColumns * kPixelsPerCell - 1;
  int minY_ = 0, maxY_ = kRows * kPixelsPerCell - 1;
  uint16_t buttons_ = 0;
  uint16_t screenMask_ = 0x77FF, cursorMask_ = 0x7700;
  int mickeysX_ = 0, mickeysY_ = 0;
  int deviceCol_ = -1, deviceRow_ = -1;  // where the host last saw the device
  std::deque<Event> events_;
  std::array<Answer, 2> lastAnswers_{};
  int answersSeen_ = 0;
  uint64_t keysSeen_ = 0;
  uint64_t screenSeen_ = 0;
};

}  // namespace pc
