// The pointer rules both hosts follow, applied to the real mouse driver and read back as the
// program's polls see them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pointer_input.h"
#include "pc/scripted_host.h"
#include "support/mouse_call.h"

namespace {

using pc::Button;

struct Step {
  enum Op { Move, Press, Release, ReleaseHeld, ForgetCell, BeginPause, EndPause, Key } op;
  // The defaults serve the steps that carry no cell or button.
  int col = 0, row = 0;
  Button button = Button::Left;
};

Step move(int col, int row) {
  return {Step::Move, col, row};
}
Step press(Button b, int col, int row) {
  return {Step::Press, col, row, b};
}
Step release(Button b, int col, int row) {
  return {Step::Release, col, row, b};
}
// These steps act on the pointer rules' own state, so the operation alone describes them.
constexpr Step kReleaseHeld{Step::ReleaseHeld};
constexpr Step kForgetCell{Step::ForgetCell};
constexpr Step kBeginPause{Step::BeginPause};
constexpr Step kEndPause{Step::EndPause};
constexpr Step kKey{Step::Key};

struct Cell {
  int col, row;
};

// What the program sees after the steps.
struct Outcome {
  std::string delivered;          // per move, press and release: 1 when the driver got it
  std::vector<uint16_t> buttons;  // the program's polls, a run of equal answers as one
  Cell pointer;                   // where the pointer ends
  Cell mickeys;                   // the motion the counters add up
  // Left out of a row, it expects that nothing ended a pause.
  bool pauseEnded = false;
};

struct PointerCase {
  const char* name;
  std::vector<Step> steps;
  Outcome outcome;
};

void PrintTo(const PointerCase& c, std::ostream* os) {
  *os << c.name;
}

class PointerInputCases : public ::testing::TestWithParam<PointerCase> {
 protected:
  pc::Regs call(uint16_t function) { return mmetest::mouseCall(machine, function); }
  // Gives one digit for a move, press or release, in the order played. The other steps have no
  // answer and add none, so a row's string can be shorter than its list of steps.
  std::string play(const std::vector<Step>& steps) {
    std::string delivered;
    for (const Step& s : steps) {
      switch (s.op) {
        case Step::Move:
          delivered += input.move(machine.mouse, s.col, s.row) ? '1' : '0';
          break;
        case Step::Press:
        case Step::Release:
          delivered +=
              input.button(machine.mouse, s.button, s.op == Step::Press, s.col, s.row) ? '1' : '0';
          break;
        case Step::ReleaseHeld:
          input.releaseHeld(machine.mouse);
          break;
        case Step::ForgetCell:
          input.forgetCell();
          break;
        case Step::BeginPause:
          input.beginPause();
          break;
        case Step::EndPause:
          input.endPause();
          break;
        case Step::Key:
          input.keyTyped();
          break;
      }
    }
    return delivered;
  }
  // Polls until the host has nothing more to give.
  std::vector<uint16_t> buttonsSeen() {
    std::vector<uint16_t> seen;
    try {
      for (;;) {
        const uint16_t b = call(3).bx;
        // A settled state is answered more than once before a poll waits, so runs are folded into
        // one entry. A row then lists changes of state and does not depend on the number of polls.
        if (seen.empty() || seen.back() != b) seen.push_back(b);
      }
    } catch (const pc::PowerOff&) {
    }
    return seen;
  }

  // The order of these members matters: the machine is built on the host, so the host must exist
  // before it and be destroyed after it.
  pc::ScriptedHost host;
  pc::Machine machine{host};
  pc::PointerInput input;
};

TEST_P(PointerInputCases, TheDriverHearsOfEachChangeOnce) {
  const Outcome& want = GetParam().outcome;
  call(0);
  // All steps are played before the first poll, so the driver has to queue them.
  EXPECT_EQ(play(GetParam().steps), want.delivered);
  // The polls come before the checks below, because a queued report moves the pointer and the
  // counters only when a poll takes it.
  EXPECT_EQ(buttonsSeen(), want.buttons);
  EXPECT_EQ(machine.mouse.pointerCol(), want.pointer.col);
  EXPECT_EQ(machine.mouse.pointerRow(), want.pointer.row);
  const pc::Regs motion = call(11);
  EXPECT_EQ(static_cast<int16_t>(motion.cx), want.mickeys.col) << "horizontal mickeys";
  EXPECT_EQ(static_cast<int16_t>(motion.dx), want.mickeys.row) << "vertical mickeys";
  EXPECT_EQ(input.pauseEnded(), want.pauseEnded);
}

const Button L = Button::Left, R = Button::Right;

// A row's outcome is the delivered digits, the button states, the pointer, the mickeys and whether
// a pause ended. In the second row, (10, 5) is a jump without motion and (12, 4) then adds 2 * 8
// and -1 * 8. In the row where a press ends a pause, 1001 means that both moves arrived while the
// press and its release did not. Letting go of both buttons gives 1, 3, 2, 0: left, both, right
// alone, none. Rows without any report end at (40, 12), where the reset puts the pointer.
const PointerCase kCases[] = {
    {"APressAndItsReleaseActAtTheirCell",
     {press(L, 10, 5), release(L, 10, 5)},
     {"11", {1, 0}, {10, 5}, {0, 0}}},
    {"TheFirstReportIsAJumpTheNextAMove",
     {move(10, 5), move(12, 4)},
     {"11", {0}, {12, 4}, {16, -8}}},
    {"TheSameCellAgainIsNoMotion", {move(10, 5), move(10, 5)}, {"10", {0}, {10, 5}, {0, 0}}},
    {"APressReportedAgainWhileHeldOnlyMoves",
     {press(L, 10, 5), press(L, 11, 5), press(L, 11, 5)},
     {"110", {1}, {11, 5}, {8, 0}}},
    {"AReleaseOfAButtonNotHeldIsOnlyMotion",
     {release(L, 10, 5), release(L, 10, 5)},
     {"10", {0}, {10, 5}, {0, 0}}},
    {"APressEndsAPauseAndItsReleaseIsSwallowed",
     {move(10, 5), kBeginPause, press(L, 10, 5), kEndPause, release(L, 10, 5), move(12, 5)},
     {"1001", {0}, {12, 5}, {16, 0}, true}},
    {"AButtonHeldBeforeAPauseIsLetGoThroughIt",
     {press(L, 10, 5), kBeginPause, release(L, 10, 5)},
     {"11", {1, 0}, {10, 5}, {0, 0}}},
    {"AKeyEndsAPause", {kBeginPause, kKey}, {"", {0}, {40, 12}, {0, 0}, true}},
    {"AKeyBeforeAPauseEndsNone", {kKey, kBeginPause}, {"", {0}, {40, 12}, {0, 0}}},
    {"MotionDoesNotEndAPause",
     {kBeginPause, move(10, 5), move(11, 5)},
     {"11", {0}, {11, 5}, {8, 0}}},
    {"LettingGoReleasesEveryHeldButton",
     {press(L, 10, 5), press(R, 10, 5), kReleaseHeld},
     {"11", {1, 3, 2, 0}, {10, 5}, {0, 0}}},
    {"LettingGoForgetsThePressThatEndedAPause",
     {kBeginPause, press(L, 10, 5), kEndPause, kReleaseHeld, press(L, 10, 5), release(L, 10, 5)},
     {"011", {1, 0}, {10, 5}, {0, 0}, true}},
    {"AForgottenCellMakesTheNextReportAJump",
     {move(10, 5), move(12, 5), kForgetCell, move(20, 10)},
     {"111", {0}, {20, 10}, {16, 0}}},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, PointerInputCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PointerCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
