/*
 * Runs the whole editor against a scripted host and looks at it from inside the run. A test first
 * queues moves, clicks and checks, and nothing happens until run() or runEditor() plays them, so
 * whatever a check captures by reference must live until then. Asserting host.done() afterwards
 * matters, because a check that was never reached would otherwise pass unnoticed. The tests that
 * build their own machine catch PowerOff themselves, as it may end the run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "pc/host.h"
#include "pc/machine.h"
#include "shell/main_loop.h"
#include "support/editor_fixture.h"

namespace {

using mmetest::EditorTest;
using ShellTest = EditorTest;

const char* const kFileHint = "Disk I/O or End of Menu Editing";

TEST_F(ShellTest, FileCompartmentLightsAndShowsItsHint) {
  std::string before;
  // Taken during the run, when the screen has been drawn. The string holds two hex digits a cell,
  // so cell i starts at position 2*i, and a lit cell is its old attribute XOR 0x77.
  host.check([&](pc::Machine&) { before = attrs(1, 57, 4); })
      .move(58, 1)
      .check([&](pc::Machine&) {
        EXPECT_EQ(zone1(), kFileHint);
        EXPECT_EQ(zone2(), "");
        for (int i = 0; i < 4; ++i)
          EXPECT_EQ(machine.video.cell(57 + i, 1).attr,
                    std::stoi(before.substr(static_cast<size_t>(i) * 2, 2), nullptr, 16) ^ 0x77);
        EXPECT_EQ(editor->scr.highlightCol, 57);
        EXPECT_EQ(editor->scr.highlightLength, 4);
      })
      .move(55, 0)
      .check([&](pc::Machine&) { EXPECT_EQ(zone1(), kFileHint) << "the whole compartment"; })
      .move(63, 1)
      .check([&](pc::Machine&) {
        EXPECT_EQ(zone1(), "");
        EXPECT_EQ(attrs(1, 57, 4), before);
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(ShellTest, FrameEdgesBelongToNoRegion) {
  for (auto [col, row] : {std::pair{46, 8}, {0, 8}, {49, 10}, {79, 10}, {20, 12}, {20, 22}}) {
    // File is lit first, so an empty hint shows that the move to the edge put it out. The column
    // and row are copied into the check, since the loop variables are gone when run() calls it.
    host.move(58, 1).move(col, row).check([&, col = col, row = row](pc::Machine&) {
      EXPECT_EQ(zone1(), "") << col << "," << row;
      EXPECT_EQ(editor->scr.highlightLength, 0) << col << "," << row;
    });
  }
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(ShellTest, LeavingTheFileBoxPutsThePointerBackOnFile) {
  std::vector<std::string> before;
  host.move(58, 1)
      .check([&](pc::Machine&) { before = mmetest::screenText(machine); })
      .click(pc::Button::Left)
      .click(pc::Button::Right)
      .check([&](pc::Machine&) {
        EXPECT_EQ(machine.mouse.pointerCol(), 58);
        EXPECT_EQ(machine.mouse.pointerRow(), 1);
        EXPECT_EQ(zone1(), kFileHint) << "the next poll lights File again";
        EXPECT_EQ(mmetest::screenText(machine), before);
      });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(ShellTest, WithoutAMouseDriverTheMessageComesOutAndTheEditorEnds) {
  // Must be set before run(), since the driver is looked for at start-up.
  host.mouse = false;
  run();
  EXPECT_EQ(host.output, "\n\n\aCannot find OlMouse\n\a");
  EXPECT_FALSE(quit);
  EXPECT_EQ(machine.video.mode(), 3);
  EXPECT_TRUE(machine.video.cursorVisible()) << "the text cursor gets its normal shape";
}

// The machine writes nowhere itself: a host that keeps no output (as every test's and
// fuzzer's null host) leaves the real standard output alone.
TEST(ShellOutput, AHostWithoutOutputLeavesStandardOutputAlone) {
  pc::NullHost host;
  host.mouse = false;
  pc::Machine machine(host);
  testing::internal::CaptureStdout();
  try {
    mme::runEditor(machine);
  } catch (const pc::PowerOff&) {
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ShellTest, StartUpHidesTheTextCursorAndShowsThePointer) {
  host.check([&](pc::Machine&) {
    EXPECT_FALSE(machine.video.cursorVisible());
    EXPECT_TRUE(machine.mouse.pointerVisible());
    EXPECT_EQ(editor->shell.editorRunning, 1);
    // Drives count from 0 for A:, so 2 is C:.
    EXPECT_EQ(editor->shell.startDrive, 2);
    EXPECT_EQ(editor->shell.currentDrive, 2);
  });
  run();
  EXPECT_TRUE(host.done());
}

// A scripted host that counts the pumps that do not wait for input. An editor that polls on
// without ever waiting is powered off after kSpinning of them in a row.
class SpinCountingHost : public pc::ScriptedHost {
 public:
  static constexpr int kSpinning = 1000;

  void pump(pc::Machine& machine, bool wait) override {
    if (wait) {
      // The maximum is updated only when a wait ends a row of polls. A row still open at the end
      // shows in pumpsSinceAWait alone, which is why the test checks both counters.
      mostPumpsBeforeAWait = std::max(mostPumpsBeforeAWait, pumpsSinceAWait);
      pumpsSinceAWait = 0;
    } else if (++pumpsSinceAWait >= kSpinning) {
      throw pc::PowerOff();
    }
    ScriptedHost::pump(machine, wait);
  }

  int pumpsSinceAWait = 0;
  int mostPumpsBeforeAWait = 0;
};

// Once it has done what the input asks, the editor waits for the next input: it polls a few
// times, not on and on.
TEST(ShellIdle, AnIdleEditorWaitsForInputInsteadOfSpinning) {
  SpinCountingHost host;
  pc::Machine machine(host);
  const mmetest::TempDir drive;
  machine.disk.mapDrive(2, drive.path());
  // Each move is given twice, so the second changes nothing, and the editor must settle after that
  // as well.
  host.move(20, 3).move(20, 3).move(58, 1).move(58, 1).clickAt(10, 6).move(70, 20);
  try {
    mme::runEditor(machine);
  } catch (const pc::PowerOff&) {
  }
  EXPECT_TRUE(host.done()) << "each step was taken when the editor had settled";
  EXPECT_LT(host.pumpsSinceAWait, SpinCountingHost::kSpinning) << "the editor spun";
  EXPECT_LT(host.mostPumpsBeforeAWait, 10);
}

}  // namespace
