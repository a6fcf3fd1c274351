#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/scripted_host.h"

namespace {

using pc::Button;

struct MouseTest : ::testing::Test {
  pc::ScriptedHost host;
  pc::Machine machine{host};

  pc::Regs call(uint16_t fn, uint16_t cx = 0, uint16_t dx = 0, uint16_t bx = 0) {
    pc::Regs r;
    r.ax = fn;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    machine.int33(r);
    return r;
  }
  void SetUp() override { call(0); }
};

TEST_F(MouseTest, ResetAnswersPresentAndHidesThePointer) {
  pc::Regs r = call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_FALSE(machine.mouse.pointerVisible());
  EXPECT_EQ(machine.mouse.pointerCol(), 40);
  EXPECT_EQ(machine.mouse.pointerRow(), 12);
}

TEST_F(MouseTest, NoDriverLeavesAxUntouched) {
  host.mouse = false;
  EXPECT_EQ(call(0).ax, 0);
}

TEST_F(MouseTest, HideAndShowNest) {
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
  EXPECT_EQ(machine.mouse.x(), 100);
  EXPECT_EQ(machine.mouse.y(), 31);
  call(4, 0, 0);
  EXPECT_EQ(machine.mouse.x(), 20);
  EXPECT_EQ(machine.mouse.y(), 16);
  machine.mouse.hostMove(79, 24);
  pc::Regs r = call(3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 31);
}

TEST_F(MouseTest, MotionCountsBeforeClampingAndClearsOnRead) {
  call(7, 0, 7);  // one column only
  machine.mouse.hostMove(40, 12);
  call(3);
  call(11);
  machine.mouse.hostMove(45, 10);
  call(3);
  pc::Regs r = call(11);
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
  EXPECT_EQ(call(3).bx, 1);
  EXPECT_EQ(call(3).bx, 0);
}

TEST_F(MouseTest, TextCursorMasksShowOverTheCellOnlyInTheFrame) {
  call(10, 0x77FF, 0x7700, 0);
  call(1);
  machine.video.poke(0xB800, (12 * 80 + 40) * 2, 'A');
  machine.video.poke(0xB800, (12 * 80 + 40) * 2 + 1, 0x9E);
  const pc::Frame f = machine.frame();
  EXPECT_EQ(f.at(40, 12).ch, 'A');
  EXPECT_EQ(f.at(40, 12).attr, (0x9E & 0x77) ^ 0x77);
  EXPECT_EQ(machine.video.cell(40, 12).attr, 0x9E) << "video memory is never touched";
}

TEST_F(MouseTest, PollWaitsOnlyAfterTwoEqualAnswers) {
  int steps = 0;
  host.check([&](pc::Machine&) { ++steps; });
  call(3);
  call(3);
  EXPECT_EQ(steps, 0) << "no wait before two equal answers";
  EXPECT_THROW(call(3), pc::PowerOff);
  EXPECT_EQ(steps, 1);
}

}  // namespace
