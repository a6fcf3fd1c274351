// The mouse driver behind INT 33h, fed by the host with the pointer's cell and buttons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/video.h"

namespace pc {

class Host;
class Machine;

constexpr int kPixelsPerCell = 8;
constexpr int kMickeysPerCell = 8;
// Presses the driver keeps waiting for the program's polls; one more is dropped with the
// bell, as a key that finds the keyboard buffer full.
constexpr int kMousePressQueue = 8;

// The bits of function 3's BX.
enum class Button : uint8_t { Left = 1, Right = 2, Middle = 4 };

class MouseDriver {
 public:
  // INT 33h with the function in AX; the registers come back as the driver leaves them.
  void int33(Machine& machine, Regs& r);

  // From the host: the device is over cell (col, row); a button went down or up where the
  // pointer stands, as a PC mouse reports it. The program's polls see each button change in
  // turn, as many presses as kMousePressQueue ahead of them; a press beyond that is dropped
  // (false: the host sounds the bell), its release with it, though functions 5 and 6 count
  // both, as the PC's driver counted every press the device made. Motion between two
  // button changes is kept as one move.
  void hostMove(int col, int row);
  bool hostButton(Button button, bool down);
  // From a host whose device reports an absolute cell with every button change, as a
  // terminal does. A press acts at that cell: the pointer jumps there first, which is no
  // motion. A press outside the range is swallowed, its release with it, and the bell rings:
  // the left button's always, the right button's too while the program steers by relative
  // motion (it reads the motion counters), where the right button changes data. While the
  // program takes presses anywhere (below), left and right presses count wherever they are.
  bool hostButtonAt(Button button, bool down, int col, int row);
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
  // Presses dropped since power-on because the queue was full.
  uint64_t pressesDropped() const { return pressesDropped_; }

 private:
  // Motion from one button change to the next, as one event: to its first cell (a move from
  // where the device was, or a jump), then the mickeys of the moves after it, to its last.
  struct MotionRun {
    int firstCol = 0, firstRow = 0;
    bool firstIsJump = false;
    uint16_t addX = 0, addY = 0;
  };
  struct Event {
    enum Kind : uint8_t { Move, Press, Release } kind = Move;
    int col = 0, row = 0;  // a motion's last cell; a button change's, with `atCell`
    Button button = Button::Left;
    bool atCell = false;  // the button change came with the cell of the device
    MotionRun motion;
  };
  // What functions 5 and 6 report of one button: presses (or releases) since the last call
  // and where the last one was.
  struct ButtonCount {
    uint16_t count = 0, x = 0, y = 0;
  };
  // Room for every event the queue can hold: the presses, a release for each and for each
  // button already down, a motion between any two.
  static constexpr size_t kQueueRoom = 2 * (2 * kMousePressQueue + 3) + 1;
  struct Answer {
    uint16_t buttons, x, y;
    bool operator==(const Answer&) const = default;
  };

  void reset();
  void poll(Machine& machine, Regs& r);
  void buttonInfo(Regs& r, std::array<ButtonCount, 3>& counts);
  void queue(const Event& e);
  Event& lastQueued() { return events_[(firstEvent_ + eventCount_ - 1) % kQueueRoom]; }
  void queueMotion(int col, int row, bool jump);
  bool queueButton(Button button, bool down, int col, int row, bool atCell);
  void count(std::array<ButtonCount, 3>& counts, Button button, int col, int row, bool atCell);
  void applyMotion(const Event& e);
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
  uint16_t mickeysX_ = 0, mickeysY_ = 0;  // 16-bit counters, as the PC's, that wrap around
  int deviceCol_ = -1, deviceRow_ = -1;   // where the host last saw the device
  // The events the polls have still to see, in a ring that never grows.
  std::array<Event, kQueueRoom> events_{};
  size_t firstEvent_ = 0, eventCount_ = 0;
  int pressesQueued_ = 0;
  uint16_t queuedButtons_ = 0;       // the buttons down once every queued event is seen
  uint16_t droppedButtons_ = 0;      // buttons whose press was dropped: their release is too
  int lastCol_ = -1, lastRow_ = -1;  // the last cell the host reported, queued or seen
  uint64_t pressesDropped_ = 0;
  std::array<ButtonCount, 3> presses_{}, releases_{};
  std::array<Answer, 2> lastAnswers_{};
  int answersSeen_ = 0;
  uint64_t keysSeen_ = 0;
  uint64_t screenSeen_ = 0;
};

}  // namespace pc
