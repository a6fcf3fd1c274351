// The input glue both hosts share, one table row per rule: batches of translated events
// handed to a real machine, read back as the program's polls and key reads see them.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "pc/host_input.h"
#include "pc/machine.h"
#include "pc/scripted_host.h"
#include "support/mouse_call.h"

namespace {

using pc::Button;
using pc::HostEvent;
using Kind = HostEvent::Kind;
using Batch = std::vector<HostEvent>;

HostEvent key(int code) {
  return {Kind::Key, code};
}
// The fields are filled in order: kind, key code, column, row, button. Events that carry no key
// pass 0 for the code to reach the position.
HostEvent move(int col, int row) {
  return {Kind::Move, 0, col, row};
}
HostEvent press(Button b, int col, int row) {
  return {Kind::Press, 0, col, row, b};
}
HostEvent release(Button b, int col, int row) {
  return {Kind::Release, 0, col, row, b};
}
HostEvent releaseAll(int col, int row) {
  return {Kind::ReleaseAll, 0, col, row};
}
const HostEvent kLetGo{Kind::LetGo};

// Press and release alternate, so n clicks make 2n events, all in one batch.
Batch clicks(int n, Button b, int col, int row) {
  Batch out;
  for (int i = 0; i < n; ++i) {
    out.push_back(press(b, col, row));
    out.push_back(release(b, col, row));
  }
  return out;
}
Batch keys(int n, int code) {
  return Batch(static_cast<size_t>(n), key(code));
}

struct Cell {
  int col, row;
};

// What the program sees after the batches.
struct Outcome {
  std::string delivered;          // per batch: 1 when the machine got anything of it
  std::vector<uint16_t> buttons;  // the program's polls, a run of equal answers as one
  Cell pointer;                   // where the pointer ends
  Cell mickeys;                   // the motion the counters add up
  int bells = 0;
  std::string keysRead{};  // what the keyboard gives, in order
  int leftPresses = 0;     // function 5's count for the left button
};

struct GlueCase {
  const char* name;
  std::vector<Batch> batches;
  Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const GlueCase& c, std::ostream* os) {
  *os << c.name;
}

class HostInputCases : public ::testing::TestWithParam<GlueCase> {
 protected:
  pc::Regs call(uint16_t function, uint16_t bx = 0) {
    return mmetest::mouseCall(machine, function, 0, 0, bx);
  }
  // Every batch is bracketed by begin and end, even an empty one, and end tells whether the
  // machine was given anything. Three batches of which only the first brings news give "100".
  std::string play(const std::vector<Batch>& batches) {
    std::string delivered;
    for (const Batch& batch : batches) {
      input.begin(machine);
      for (const HostEvent& e : batch) input.take(machine, e);
      delivered += input.end(machine) ? '1' : '0';
    }
    return delivered;
  }
  // Polls until the host has nothing more to give.
  std::vector<uint16_t> buttonsSeen() {
    std::vector<uint16_t> seen;
    // The scripted host ends the program with PowerOff once it has no more input, and that
    // exception is the loop's normal way out. Polls of 1, 1, 0 are recorded as 1, 0.
    try {
      for (;;) {
        const uint16_t b = call(3).bx;
        if (seen.empty() || seen.back() != b) seen.push_back(b);
      }
    } catch (const pc::PowerOff&) {
    }
    return seen;
  }
  // A negative result means that no key is waiting.
  std::string keysRead() {
    std::string out;
    for (int c; (c = machine.keyboard.readConsoleChar()) >= 0;) out += static_cast<char>(c);
    return out;
  }

  // The machine is built on the host, so the host has to be declared first.
  pc::ScriptedHost host;
  pc::Machine machine{host};
  pc::HostInput input;
};

// The mouse is reset first so that each row starts from the same state. Function 5 is asked before
// the polls, which shows that presses are counted without waiting for a poll to see them. The
// motion counters are read after the polls and cast to signed 16 bits, since leftward or upward
// motion is negative.
TEST_P(HostInputCases, TheMachineGetsWhatTheRuleSays) {
  const Outcome& want = GetParam().outcome;
  call(0);
  EXPECT_EQ(play(GetParam().batches), want.delivered);
  EXPECT_EQ(host.bells, want.bells) << "bells";
  const int leftPresses = call(5, 0).bx;
  EXPECT_EQ(buttonsSeen(), want.buttons);
  EXPECT_EQ(machine.mouse.pointerCol(), want.pointer.col);
  EXPECT_EQ(machine.mouse.pointerRow(), want.pointer.row);
  const pc::Regs motion = call(11);
  EXPECT_EQ(static_cast<int16_t>(motion.cx), want.mickeys.col) << "horizontal mickeys";
  EXPECT_EQ(static_cast<int16_t>(motion.dx), want.mickeys.row) << "vertical mickeys";
  EXPECT_EQ(keysRead(), want.keysRead);
  EXPECT_EQ(leftPresses, want.leftPresses) << "presses function 5 counts";
}

const Button L = Button::Left, R = Button::Right, M = Button::Middle;

// Flattens the parts in order into a single batch, so that the glue sees them between one begin
// and one end.
Batch joined(std::vector<Batch> parts) {
  Batch out;
  for (Batch& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// In the expected polls left is 1, right is 2 and middle is 4, so 3 means left and right together.
// In the flood row the pointer first jumps to column 10 without counting motion, then goes 4
// columns and 1 row further, which gives 32 and 8 mickeys. In the key row 20 keys arrive, 15 are
// kept, and the rest cost one bell between them; the pointer stays at 40, 12, where the reset put
// it.
const GlueCase kCases[] = {
    {"AClickInOneBatchIsSeenByTwoPolls",
     {{press(L, 10, 5), release(L, 10, 5)}},
     {"1", {1, 0}, {10, 5}, {0, 0}, 0, "", 1}},
    {"AFloodOfMotionNeedsOnlyItsLastCell",
     {{move(10, 5)}, {move(11, 5), move(12, 5), move(14, 6)}},
     {"11", {0}, {14, 6}, {32, 8}}},
    {"MotionBeforeAButtonChangeGoesWithIt",
     {{move(10, 5)}, {move(30, 5), press(L, 12, 5), release(L, 12, 5)}},
     {"11", {1, 0}, {12, 5}, {0, 0}, 0, "", 1}},
    {"MotionBeforeAKeyIsKept",
     {{move(10, 5)}, {move(12, 5), key('a'), move(12, 5)}},
     {"11", {0}, {12, 5}, {16, 0}, 0, "a"}},
    {"NothingNewIsNoInput", {{move(10, 5)}, {move(10, 5)}, {}}, {"100", {0}, {10, 5}, {0, 0}}},
    {"AReportWithoutAButtonLetsGoOfEveryOne",
     {{press(L, 10, 5), press(R, 10, 5)}, {releaseAll(11, 5)}},
     {"11", {1, 3, 2, 0}, {11, 5}, {8, 0}, 0, "", 1}},
    {"LettingGoReleasesAndTheNextReportIsAJump",
     {{move(10, 5), press(M, 10, 5)}, {kLetGo}, {move(30, 5)}},
     {"111", {4, 0}, {30, 5}, {0, 0}}},
    {"KeysNobodyReadsAreDroppedWithOneBell",
     {keys(20, 'k')},
     {"1", {0}, {40, 12}, {0, 0}, 1, std::string(15, 'k')}},
    {"AFullQueueDropsPressesWithOneBellAndCountsThem",
     {clicks(pc::kMousePressQueue + 5, L, 10, 5)},
     {"1",
      [] {
        // After the leading zero is erased, what is left is one 1, 0 pair for each press the queue
        // can hold. The five presses beyond that are not seen by polls, yet function 5 still
        // counts them.
        std::vector<uint16_t> seen{0};
        for (int i = 0; i < pc::kMousePressQueue; ++i) {
          seen.push_back(1);
          seen.push_back(0);
        }
        seen.erase(seen.begin());
        return seen;
      }(),
      {10, 5},
      {0, 0},
      1,
      "",
      pc::kMousePressQueue + 5}},
    {"AButtonHeldWhenTheQueueFillsStillComesUp",
     {joined({{press(R, 10, 5)}, clicks(pc::kMousePressQueue + 1, L, 10, 5), {release(R, 10, 5)}})},
     {"1",
      [] {
        // The right press takes one place in the queue, so one left click fewer fits, each seen as
        // 3 and then 2 because right stays down. The closing 0 shows that the right button's
        // release gets through although the queue was full.
        std::vector<uint16_t> seen{2};
        for (int i = 0; i < pc::kMousePressQueue - 1; ++i) {
          seen.push_back(3);
          seen.push_back(2);
        }
        seen.push_back(0);
        return seen;
      }(),
      {10, 5},
      {0, 0},
      1,
      "",
      pc::kMousePressQueue + 1}},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, HostInputCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GlueCase>& info) {
                           return std::string(info.param.name);
                         });

// A host whose clock moves only when the pause waits, with a batch of input for each wait.
class PausingPage : public pc::PausingHost {
 public:
  explicit PausingPage(pc::HostInput& input) : input_(input) {}
  int64_t clockMilliseconds() override { return clock; }
  void present(pc::Machine&) override { ++frames; }
  // With no batch left the wait runs its full length; otherwise input arrives after 10 ms and ends
  // it early. Each request is recorded first, so a test can see how much time the pause thought
  // was left.
  void waitForInput(pc::Machine& machine, int milliseconds) override {
    waits.push_back(milliseconds);
    if (batches.empty()) {
      clock += milliseconds;
      return;
    }
    clock += 10;
    input_.begin(machine);
    for (const HostEvent& e : batches.front()) input_.take(machine, e);
    batches.pop_front();
    input_.end(machine);
  }

  std::deque<Batch> batches;
  std::vector<int> waits;
  // Starting away from zero shows that the pause measures from the time it began, not from the
  // clock's origin.
  int64_t clock = 5000;
  int frames = 0;

 private:
  pc::HostInput& input_;
};

class HostInputPause : public ::testing::Test {
 protected:
  void SetUp() override { mmetest::mouseCall(machine, 0); }
  // The buttons of every poll until the host has nothing more to give.
  std::vector<uint16_t> polls() {
    // Unlike buttonsSeen, this keeps repeated answers, so every single poll can be checked.
    std::vector<uint16_t> seen;
    try {
      for (;;) seen.push_back(mmetest::mouseCall(machine, 3).bx);
    } catch (const pc::PowerOff&) {
    }
    return seen;
  }

  pc::ScriptedHost host;
  pc::Machine machine{host};
  pc::HostInput input;
  // The page keeps a reference to the input glue, which must therefore be declared before it.
  PausingPage page{input};
};

TEST_F(HostInputPause, LastsItsLengthWithTheScreenShown) {
  input.pause(machine, 700, page);
  EXPECT_EQ(page.clock, 5700);
  EXPECT_EQ(page.waits, std::vector<int>{700});
  EXPECT_GE(page.frames, 1);
}

TEST_F(HostInputPause, MotionDoesNotEndIt) {
  page.batches = {{move(10, 5)}, {move(11, 5)}};
  input.pause(machine, 700, page);
  EXPECT_EQ(page.clock, 5700);
  // Each of the two motions uses up 10 ms, so the pause asks for 700, then 690, then 680, and 10 +
  // 10 + 680 still makes 700.
  EXPECT_EQ(page.waits, (std::vector<int>{700, 690, 680}));
}

// The key comes 10 ms into the pause, which ends at 5010 instead of 5700, and it remains in the
// keyboard for the program to read.
TEST_F(HostInputPause, AKeyEndsItAndStaysTyped) {
  page.batches = {{key('y')}};
  input.pause(machine, 700, page);
  EXPECT_EQ(page.clock, 5010);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 'y');
}

TEST_F(HostInputPause, APressEndsItAndNeitherItNorItsReleaseIsPassedOn) {
  page.batches = {{press(L, 10, 5)}};
  input.pause(machine, 700, page);
  EXPECT_EQ(page.clock, 5010);
  // The release comes in a later batch, after the pause has returned, so the glue must remember
  // that its press was swallowed. Passing it on would give the program a release without a press.
  input.begin(machine);
  input.take(machine, release(L, 10, 5));
  input.end(machine);
  for (const uint16_t buttons : polls()) EXPECT_EQ(buttons, 0);
}

}  // namespace
