// The mouse driver behind INT 33h, fed by the host with the pointer's cell and buttons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

  // From the host: the device is over cell (col, row); a button went down or up where the
  // pointer stands, as a PC mouse reports it.
  void hostMove(int col, int row);
  void hostButton(Button button, bool down);
  // From a host whose device reports an absolute cell with every button change, as a
  // terminal does. A press acts at that cell: the pointer jumps there first, which is no
  // motion. A press outside the range is swallowed, its release with it, and the bell rings:
  // the left button's always, the right button's too while the program steers by relative
  // motion (it reads the motion counters), where the right button changes data. While the
  // program takes presses anywhere (below), left and right presses count wherever they are.
  void hostButtonAt(Button button, bool down, int col, int row);
  // From such a host: the device was found at (col, row) without having moved there, as a
  // terminal's first report after start-up or after the host could not follow it. The
  // pointer jumps there; the motion counters stay as they are.
  void hostJump(int col, int row);

  // From the program: while it waits for the click that answers a question, a left or right
  // press anywhere on the screen is that answer, as on the PC, where the pointer could not
  // leave the box that asked. The press acts where the range puts the pointer.
  void takePressesAnywhere(bool on) { pressesAnywhere_ = on; }
  bool takesPressesAnywhere() const { return pressesAnywhere_; }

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
    enum Kind : uint8_t { Move, Jump, Press, Release } kind;
    int col = 0, row = 0;
    Button button = Button::Left;
    bool atCell = false;  // the button change came with the cell of the device
  };
  struct Answer {
    uint16_t buttons, x, y;
    bool operator==(const Answer&) const = default;
  };

  void reset();
  void poll(Machine& machine, Regs& r);
  // Up to and including one button change; true when anything changed.
  bool applyEvents(Machine& machine);
  // False when the change was swallowed.
  bool applyButtonCell(Machine& machine, const Event& e);
  void moveTo(int col, int row);
  void jumpTo(int col, int row);
  bool cellInRange(int col, int row) const;
  bool swallowedOutsideRange(Button button) const;
  void clampPosition();
  void forgetAnswers() { answersSeen_ = 0; }

  bool installed_ = false;
  int visibility_ = -1;  // 0 visible; each hide takes one off, each show gives one back up to 0
  int x_ = 320, y_ = 96;
  int minX_ = 0, maxX_ = kColumns * kPixelsPerCell - 1;
  int minY_ = 0, maxY_ = kRows * kPixelsPerCell - 1;
  uint16_t buttons_ = 0;
  uint16_t swallowed_ = 0;        // buttons whose press never reached the program
  bool readsMotion_ = false;      // the motion counters were read since the range was last set
  bool pressesAnywhere_ = false;  // a question waits: no press is swallowed outside the range
  uint16_t screenMask_ = 0x77FF, cursorMask_ = 0x7700;
  int mickeysX_ = 0, mickeysY_ = 0;
  int deviceCol_ = -1, deviceRow_ = -1;  // where the host last saw the device
  // A queue that keeps its room: the events before `nextEvent_` are applied, and all go once
  // none is left, so that a steady flow of reports allocates nothing.
  std::vector<Event> events_;
  size_t nextEvent_ = 0;
  std::array<Answer, 2> lastAnswers_{};
  int answersSeen_ = 0;
  uint64_t keysSeen_ = 0;
  uint64_t screenSeen_ = 0;
};

}  // namespace pc
