/*
 * Drives the emulated mouse from both of its ends: device reports go in through the host methods
 * of machine.mouse, and the answers come back through numbered driver calls, as a program would
 * make them. Reports wait until a poll, function 3, takes them, so the tests queue events first
 * and then poll for their effect. Positions in the calls are in pixels, eight to a text cell,
 * while the host methods take cells. The scripted host throws PowerOff when a poll has to wait and
 * the script is empty, and the loops that poll to the end rely on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "pc/machine.h"
#include "pc/scripted_host.h"
#include "support/mouse_call.h"

namespace {

using pc::Button;

struct MouseTest : ::testing::Test {
  pc::ScriptedHost host;
  pc::Machine machine{host};

  // The arguments go CX, DX, BX and not in register order, so the button number for functions 5
  // and 6 is the fourth one.
  pc::Regs call(uint16_t fn, uint16_t cx = 0, uint16_t dx = 0, uint16_t bx = 0) {
    return mmetest::mouseCall(machine, fn, cx, dx, bx);
  }
  // Each test starts from a driver reset: the pointer hidden, at column 40 and row 12, which is
  // pixel (320, 96).
  void SetUp() override { call(0); }

  // Polls until the host has nothing more to give; the buttons of every answer.
  std::vector<uint16_t> buttonsSeen() {
    std::vector<uint16_t> seen;
    try {
      // The loop has no exit of its own. Once answers repeat, a poll waits on the host, and the
      // exception from the empty script ends it; that last poll adds no entry. Equal answers are
      // kept, so a count of entries is a count of polls.
      for (;;) seen.push_back(call(3).bx);
    } catch (const pc::PowerOff&) {
    }
    return seen;
  }
  void confineToCells(int left, int top, int right, int bottom) {
    // The upper limit is the last pixel of its cell. Columns 20 to 29 become 160 to 239, and rows
    // 5 to 9 become 40 to 79; without the 7, only the first pixel of the last cell would be in
    // range.
    call(7, left * 8, right * 8 + 7);
    call(8, top * 8, bottom * 8 + 7);
  }
};

TEST_F(MouseTest, ResetAnswersPresentAndHidesThePointer) {
  pc::Regs r = call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_FALSE(machine.mouse.pointerVisible());
  EXPECT_EQ(machine.mouse.pointerCol(), 40);
  EXPECT_EQ(machine.mouse.pointerRow(), 12);
}

TEST_F(MouseTest, NoDriverLeavesAxUntouched) {
  // With no driver to answer, AX comes back as the function number that went in, here 0, instead
  // of 0xFFFF.
  host.mouse = false;
  EXPECT_EQ(call(0).ax, 0);
}

TEST_F(MouseTest, HideAndShowNest) {
  // A reset leaves the pointer one show short of visible, so this single call is enough.
  call(1);
  EXPECT_TRUE(machine.mouse.pointerVisible());
  call(2);
  call(2);
  call(1);
  EXPECT_FALSE(machine.mouse.pointerVisible()) << "two hides need two shows";
  call(1);
  EXPECT_TRUE(machine.mouse.pointerVisible());
  call(1);  // an extra show is ignored
  call(2);
  EXPECT_FALSE(machine.mouse.pointerVisible());
}

TEST_F(MouseTest, RangesClampThePositionAndPlacement) {
  call(7, 100, 20);  // reversed limits are swapped
  call(8, 16, 31);
  // Setting a range moves the pointer into it at once. From (320, 96), the limits 20 to 100 and 16
  // to 31 bring it to (100, 31) with no motion reported.
  EXPECT_EQ(machine.mouse.x(), 100);
  EXPECT_EQ(machine.mouse.y(), 31);
  call(4, 0, 0);
  EXPECT_EQ(machine.mouse.x(), 20);
  EXPECT_EQ(machine.mouse.y(), 16);
  // Cell (79, 24) is pixel (632, 192), beyond both upper limits, so the poll answers with those
  // limits.
  machine.mouse.hostMove(79, 24);
  pc::Regs r = call(3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 31);
}

TEST_F(MouseTest, MotionCountsBeforeClampingAndClearsOnRead) {
  call(7, 0, 7);  // one column only
  machine.mouse.hostMove(40, 12);
  // This poll takes the first move and the next call clears its motion, so the counters below
  // start from zero with the device at (40, 12).
  call(3);
  call(11);
  machine.mouse.hostMove(45, 10);
  call(3);
  pc::Regs r = call(11);
  // Motion is measured between device cells, not from the clamped pointer: five columns right are
  // 40 and two rows up are -16. The registers are unsigned, so the casts bring back the sign.
  EXPECT_EQ(static_cast<int16_t>(r.cx), 40);
  EXPECT_EQ(static_cast<int16_t>(r.dx), -16);
  EXPECT_EQ(machine.mouse.pointerCol(), 0);
  r = call(11);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
}

TEST_F(MouseTest, PressAndReleaseTogetherAreSeenByTwoPolls) {
  machine.mouse.hostButton(Button::Left, true);
  machine.mouse.hostButton(Button::Left, false);
  // A poll takes at most one button change from the queue. Taking both at once would hide the
  // click from a program that looks only at the current state.
  EXPECT_EQ(call(3).bx, 1);
  EXPECT_EQ(call(3).bx, 0);
}

TEST_F(MouseTest, TextCursorMasksShowOverTheCellOnlyInTheFrame) {
  // CX is the mask ANDed with the cell and DX the one XORed after it, with the attribute in the
  // high byte and the character in the low byte. 0x77FF and 0x7700 keep the character; the
  // attribute 0x9E becomes 0x16 and then 0x61.
  call(10, 0x77FF, 0x7700, 0);
  call(1);
  // A cell takes two bytes, character then attribute. The pointer's cell after a reset starts at
  // (12 * 80 + 40) * 2 = 2000.
  machine.video.poke(0xB800, (12 * 80 + 40) * 2, 'A');
  machine.video.poke(0xB800, (12 * 80 + 40) * 2 + 1, 0x9E);
  const pc::Frame f = machine.frame();
  EXPECT_EQ(f.at(40, 12).ch, 'A');
  EXPECT_EQ(f.at(40, 12).attr, (0x9E & 0x77) ^ 0x77);
  EXPECT_EQ(machine.video.cell(40, 12).attr, 0x9E) << "video memory is never touched";
}

TEST_F(MouseTest, PollWaitsOnlyAfterTwoEqualAnswers) {
  int steps = 0;
  // The check is a step of the script, so it runs when a poll waits. The third poll runs it, finds
  // nothing after it and ends in PowerOff.
  host.check([&](pc::Machine&) { ++steps; });
  call(3);
  call(3);
  EXPECT_EQ(steps, 0) << "no wait before two equal answers";
  EXPECT_THROW(call(3), pc::PowerOff);
  EXPECT_EQ(steps, 1);
}

// A terminal reports the cell of every press: the pointer goes there first, and the jump is
// no motion, even after the program placed the pointer elsewhere.
TEST_F(MouseTest, PressAtAReportedCellJumpsThereWithoutMotion) {
  machine.mouse.hostMove(10, 5);
  call(3);
  call(11);
  // The program's placement parts the pointer, now at pixel (240, 160), from the device, which is
  // still at cell (10, 5). The press has to bring it back to (80, 40).
  call(4, 30 * 8, 20 * 8);
  machine.mouse.hostButtonAt(Button::Left, true, 10, 5);
  pc::Regs r = call(3);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 80);
  EXPECT_EQ(r.dx, 40);
  r = call(11);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);

  machine.mouse.hostButtonAt(Button::Left, false, 10, 5);
  machine.mouse.hostButtonAt(Button::Left, true, 14, 8);  // no motion reported before it
  // This poll takes the release; the one after it takes the press at column 14, pixel 112.
  call(3);
  r = call(3);
  EXPECT_EQ(r.cx, 14 * 8);
  r = call(11);
  EXPECT_EQ(r.cx, 0) << "a press never moves the key recorder's cursor";
  EXPECT_EQ(r.dx, 0);
}

struct OutsideCase {
  const char* name;
  Button button;
  bool readsMotion;  // the program read the motion counters since it set the range
  // True when some poll must report the button as down.
  bool delivered;
  bool questionWaits = false;  // the program takes presses anywhere
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in a
// failure.
void PrintTo(const OutsideCase& c, std::ostream* out) {
  const char* button = c.button == Button::Left    ? "left"
                       : c.button == Button::Right ? "right"
                                                   : "middle";
  *out << c.name << ": the " << button << " button" << (c.readsMotion ? ", motion read" : "")
       << (c.questionWaits ? ", a question waits" : "")
       << (c.delivered ? ", delivered" : ", swallowed");
}

class PressOutsideTheRange : public MouseTest, public ::testing::WithParamInterface<OutsideCase> {};

// Range columns 20-29, rows 5-9; the press is reported at (40, 20).
TEST_P(PressOutsideTheRange, IsSwallowedOrCountsAtTheNearestCell) {
  const OutsideCase& c = GetParam();
  confineToCells(20, 5, 29, 9);
  // This has to follow the range calls, because setting a range starts the question of whether
  // motion was read afresh.
  if (c.readsMotion) call(11);
  machine.mouse.takePressesAnywhere(c.questionWaits);
  machine.mouse.hostButtonAt(c.button, true, 40, 20);
  machine.mouse.hostButtonAt(c.button, false, 40, 20);
  const std::vector<uint16_t> seen = buttonsSeen();
  // A Button's value is its bit in BX. With one button in play, a poll that sees the press answers
  // exactly that value.
  const uint16_t bit = static_cast<uint16_t>(c.button);
  const bool pressSeen = std::find(seen.begin(), seen.end(), bit) != seen.end();
  EXPECT_EQ(pressSeen, c.delivered);
  EXPECT_EQ(seen.back(), 0) << "nothing stays held";
  EXPECT_EQ(host.bells, c.delivered ? 0 : 1) << "one bell for a swallowed click";
  EXPECT_EQ(machine.mouse.pointerCol(), 29) << "the pointer at the nearest cell";
  EXPECT_EQ(machine.mouse.pointerRow(), 9);
}

// The values after the button are readsMotion, delivered and questionWaits. Outside the range, a
// left press is swallowed and a right one counts, unless motion was read, when both are swallowed.
// A waiting question lets left and right through in either mode, but not the middle button in
// motion mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressOutsideTheRange,
    ::testing::Values(
        OutsideCase{"LeftIsSwallowed", Button::Left, false, false},
        OutsideCase{"RightCounts", Button::Right, false, true},
        OutsideCase{"LeftIsSwallowedInMotionMode", Button::Left, true, false},
        OutsideCase{"RightIsSwallowedInMotionMode", Button::Right, true, false},
        OutsideCase{"LeftAnswersAQuestion", Button::Left, false, true, true},
        OutsideCase{"RightAnswersAQuestion", Button::Right, false, true, true},
        OutsideCase{"LeftAnswersAQuestionInMotionMode", Button::Left, true, true, true},
        OutsideCase{"MiddleIsNoAnswerInMotionMode", Button::Middle, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseTest, PressInsideTheRangeCountsAndARepeatedSwallowedPressRingsOnce) {
  confineToCells(20, 5, 29, 9);
  // The first report is swallowed with a bell. The second is the same press still held, so it
  // rings no more, and its release ends it without reaching a poll.
  machine.mouse.hostButtonAt(Button::Left, true, 79, 0);
  machine.mouse.hostButtonAt(Button::Left, true, 78, 0);  // reported again while held
  machine.mouse.hostButtonAt(Button::Left, false, 78, 0);
  machine.mouse.hostButtonAt(Button::Left, true, 25, 7);
  machine.mouse.hostButtonAt(Button::Left, false, 25, 7);
  const std::vector<uint16_t> seen = buttonsSeen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1) << "only the press inside is held";
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(machine.mouse.pointerCol(), 25);
}

TEST_F(MouseTest, AResetTakesPressesOnlyInTheRangeAgain) {
  machine.mouse.takePressesAnywhere(true);
  call(0);
  EXPECT_FALSE(machine.mouse.takesPressesAnywhere());
}

// A PC mouse reports no cell: its presses are where the pointer is, always inside the range.
TEST_F(MouseTest, PressWithoutACellIsAtThePointer) {
  confineToCells(20, 5, 29, 9);
  machine.mouse.hostMove(40, 20);
  machine.mouse.hostButton(Button::Left, true);
  // One poll takes the waiting motion together with the press after it. The move to (40, 20) was
  // clamped to pixel 239, so the press lands inside the range.
  pc::Regs r = call(3);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 29 * 8 + 7);
  EXPECT_EQ(host.bells, 0);
}

// A flood of clicks that no poll takes keeps the presses the queue holds and drops the rest,
// each with its release; functions 5 and 6 count every one, with where the last one was.
TEST_F(MouseTest, AFloodOfClicksKeepsWhatTheQueueHoldsAndCountsEveryOne) {
  // The count has to fit the 16-bit BX of functions 5 and 6, and 50000 is below 65535.
  constexpr int kClicks = 50000;
  int accepted = 0;
  for (int i = 0; i < kClicks; ++i) {
    accepted += machine.mouse.hostButtonAt(Button::Left, true, i % 80, 3) ? 1 : 0;
    // The release is accepted even when its press was dropped, so the device side never has to
    // repeat it.
    EXPECT_TRUE(machine.mouse.hostButtonAt(Button::Left, false, i % 80, 4));
  }
  EXPECT_EQ(accepted, pc::kMousePressQueue);
  EXPECT_EQ(machine.mouse.pressesDropped(), uint64_t{kClicks - pc::kMousePressQueue});
  // The counts are read before any poll, which shows that they come from the reports and not from
  // the queue. The last click is number 49999, and 49999 % 80 is column 79.
  pc::Regs r = call(5, 0, 0, 0);
  EXPECT_EQ(r.bx, kClicks);
  EXPECT_EQ(r.cx, 79 * 8);
  EXPECT_EQ(r.dx, 3 * 8);
  r = call(6, 0, 0, 0);
  EXPECT_EQ(r.bx, kClicks);
  EXPECT_EQ(r.dx, 4 * 8);
  EXPECT_EQ(call(5, 0, 0, 0).bx, 0) << "a read starts the count again";
  const std::vector<uint16_t> seen = buttonsSeen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), pc::kMousePressQueue);
  // A queued press and its release take one poll each, and the three extra allow for the equal
  // answers before a poll waits.
  EXPECT_LE(seen.size(), size_t{2 * pc::kMousePressQueue + 3}) << "the flood settles at once";
  EXPECT_EQ(seen.back(), 0) << "no button is left down";
  EXPECT_EQ(machine.mouse.pointerCol(), (kClicks - 1) % 80)
      << "the pointer went where the device did";
  EXPECT_EQ(machine.mouse.pointerRow(), 4);
}

TEST_F(MouseTest, ButtonCountsAreWhereThePcsPointerCouldBe) {
  confineToCells(20, 5, 29, 9);
  machine.mouse.hostButtonAt(Button::Right, true, 79, 0);
  machine.mouse.hostButtonAt(Button::Right, false, 79, 0);
  machine.mouse.hostButtonAt(Button::Middle, true, 25, 7);
  pc::Regs r = call(5, 0, 0, 1);
  EXPECT_EQ(r.bx, 1);
  // The report at (79, 0) is clamped to the last pixel of column 29 and the first of row 5, so 239
  // and 40. The middle press at (25, 7) is inside the range and keeps its cell's first pixel, 200.
  EXPECT_EQ(r.cx, 29 * 8 + 7);
  EXPECT_EQ(r.dx, 5 * 8);
  r = call(5, 0, 0, 2);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 25 * 8);
  EXPECT_EQ(call(6, 0, 0, 2).bx, 0) << "the middle button is still down";
  EXPECT_EQ(call(5, 0, 0, 7).bx, 0) << "no such button";
  machine.mouse.hostButtonAt(Button::Right, true, 25, 7);
  call(0);
  EXPECT_EQ(call(5, 0, 0, 1).bx, 0) << "a reset clears the counts";
}

// Motion that comes while no poll looks is kept as one run: the polls see it all at once,
// and the counters add up the same as for each report apart.
TEST_F(MouseTest, MotionBetweenPollsIsOneRunWithTheSameMickeys) {
  machine.mouse.hostMove(10, 5);
  machine.mouse.hostMove(20, 5);
  machine.mouse.hostJump(40, 10);
  machine.mouse.hostMove(42, 11);
  machine.mouse.hostButton(Button::Left, true);
  machine.mouse.hostMove(44, 11);
  pc::Regs r = call(3);
  EXPECT_EQ(r.bx, 1);
  // The poll stops at the press, so the button is reported at column 42, where it went down, and
  // not at 44.
  EXPECT_EQ(r.cx, 42 * 8) << "motion after the press waits for the next poll";
  r = call(3);
  EXPECT_EQ(r.cx, 44 * 8);
  r = call(11);
  // The jump from (20, 5) to (40, 10) adds nothing. The other moves sum to -16 columns and -6
  // rows, so -128 and -48.
  EXPECT_EQ(static_cast<int16_t>(r.cx), (10 - 40 + 10 + 2 + 2) * 8);
  EXPECT_EQ(static_cast<int16_t>(r.dx), (5 - 12 + 1) * 8);
}

// The machine tells its host whether the program's loop reads keys (an entry box, the key
// recorder) or only the mouse.
TEST_F(MouseTest, ReadingKeysIsWhetherTheLoopAsksForKeys) {
  auto poll = [&] {
    // Placing the pointer restarts the comparison of answers. Without it, the third equal poll
    // would wait on the empty script and throw.
    call(4, 0, 0);  // answers forgotten: the poll does not wait
    call(3);
  };
  poll();
  poll();
  EXPECT_FALSE(machine.readingKeys());
  // DOS direct console input with 0xFF asks for a key. Even when none is there, the request marks
  // the loop as reading keys.
  machine.consoleIo(0xFF);
  EXPECT_TRUE(machine.readingKeys());
  poll();
  EXPECT_TRUE(machine.readingKeys()) << "until the loop's next poll";
  poll();
  EXPECT_FALSE(machine.readingKeys()) << "a loop of polls alone";
}

}  // namespace
