// The browser host on a page that a test plays: events in, frames and bells out, a clock
// that moves only when the host waits.
#include "web/web_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/mouse_call.h"
#include "web/key_map.h"

namespace {

using Kind = web::PageEvent::Kind;

// Cells count from 0, and the mouse calls report 8 units to a cell: a move to column 10, row 5 is
// read back as 80, 40.
web::PageEvent move(int col, int row) {
  web::PageEvent e;
  e.kind = Kind::Move;
  e.col = col;
  e.row = row;
  return e;
}

// Built on move() because a press carries its own cell; some tests post one with no motion before
// it.
web::PageEvent button(Kind kind, pc::Button b, int col, int row) {
  web::PageEvent e = move(col, row);
  e.kind = kind;
  e.button = b;
  return e;
}

// Leaves `kind` at its default, so the key tests depend on that default being a key press.
web::PageEvent key(const char* code, const char* name, unsigned modifiers = 0) {
  web::PageEvent e;
  e.code = std::string(code);
  e.key = std::string(name);
  e.modifiers = modifiers;
  return e;
}

web::PageEvent text(const std::string& ch) {
  web::PageEvent e;
  e.kind = Kind::Text;
  e.key = ch;
  return e;
}

web::PageEvent blur() {
  web::PageEvent e;
  e.kind = Kind::Blur;
  return e;
}

// Events the page has now, and batches that come while the host waits, one per wait. A wait
// with nothing left to come powers the machine off, as a closed page.
class ScriptedPage : public web::Page {
 public:
  void show(const pc::Frame& frame) override {
    ++frames;
    lastFrame = frame;
  }
  void bell() override { ++bells; }
  void title(const std::string& text) override { titles.push_back(text); }
  // The exchange empties the list, so an event is handed out once and a second take() brings
  // nothing until the next post().
  std::vector<web::PageEvent> take() override { return std::exchange(now_, {}); }
  std::vector<web::PageEvent> wait(int milliseconds) override {
    waits.push_back(milliseconds);
    if (batches.empty()) {
      // A negative wait has no time limit, so with no batch left nothing could end it; the
      // exception gets the test out of the host's loop. A timed wait instead runs its full length
      // on the clock and returns no events.
      if (milliseconds < 0) throw pc::PowerOff();
      clock_ += milliseconds;
      return {};
    }
    // A batch arrives 1 ms into the wait whatever the wait's length, so input that cuts a pause of
    // 60000 ms short has moved the clock only from 1000 to 1001.
    clock_ += 1;
    auto batch = std::move(batches.front());
    batches.pop_front();
    return batch;
  }
  int64_t now() override { return clock_; }
  void readingKeys(bool reading) override { keysRead.push_back(reading); }

  void post(web::PageEvent e) { now_.push_back(std::move(e)); }

  std::deque<std::vector<web::PageEvent>> batches;
  std::vector<int> waits;
  std::vector<std::string> titles;
  std::vector<bool> keysRead;  // each time the page heard whether the program reads keys
  int frames = 0, bells = 0;
  pc::Frame lastFrame;

 private:
  std::vector<web::PageEvent> now_;
  int64_t clock_ = 1000;
};

class WebHostTest : public ::testing::Test {
 protected:
  pc::Regs mouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    return mmetest::mouseCall(machine, function, cx, dx);
  }
  // Polls until the buttons read `bits`; the polls it took, or -1.
  int pollUntilButtons(uint16_t bits) {
    // The limit makes a state that is never reached fail the test instead of hanging it. A result
    // of 0 means the first poll already matched, so callers check for 0 or more.
    for (int polls = 0; polls < 100; ++polls)
      if (mouse(3).bx == bits) return polls;
    return -1;
  }

  // Members are built in this order and destroyed in reverse: the host is given the page and the
  // machine is given the host, so neither may come before what it is given.
  ScriptedPage page;
  web::WebHost host{page};
  pc::Machine machine{host};
};

TEST_F(WebHostTest, APressActsAtItsCell) {
  mouse(0);
  page.post(move(3, 3));
  page.post(button(Kind::Press, pc::Button::Left, 10, 5));
  page.post(button(Kind::Release, pc::Button::Left, 10, 5));
  pc::Regs r;
  // Stops at the first poll that reads a button, so `r` still holds that poll's cell. Had press
  // and release been merged into one poll, bx would stay 0 and the loop would run out.
  for (int polls = 0; polls < 100 && r.bx == 0; ++polls) r = mouse(3);
  EXPECT_EQ(r.bx, 1) << "the press has a poll of its own";
  EXPECT_EQ(r.cx, 80);
  EXPECT_EQ(r.dx, 40);
  EXPECT_EQ(mouse(3).bx, 0) << "the release comes at the next poll";
}

TEST_F(WebHostTest, APressOutsideTheRangeIsSwallowedWithItsRelease) {
  mouse(0);
  mouse(7, 0, 10 * 8);  // columns 0-10 only
  page.post(button(Kind::Press, pc::Button::Left, 40, 5));
  page.post(button(Kind::Release, pc::Button::Left, 40, 5));
  // A marker behind the two button events: once cx reads 5 * 8 = 40, the press and its release
  // have been dealt with, and `pressed` has gathered the buttons of each poll on the way.
  page.post(move(5, 5));
  bool pressed = false;
  pc::Regs r;
  for (int polls = 0; polls < 20 && r.cx != 40; ++polls) {
    r = mouse(3);
    pressed = pressed || r.bx != 0;
  }
  EXPECT_EQ(r.cx, 40) << "the motion after it arrived";
  EXPECT_FALSE(pressed);
  EXPECT_EQ(page.bells, 1);
}

TEST_F(WebHostTest, BothButtonsAndTheMiddleOne) {
  mouse(0);
  page.post(button(Kind::Press, pc::Button::Left, 7, 2));
  page.post(button(Kind::Press, pc::Button::Right, 7, 2));
  // Left counts 1 and right 2, so both held read 3; the middle button adds 4, which makes 7.
  EXPECT_GE(pollUntilButtons(3), 0);
  page.post(button(Kind::Press, pc::Button::Middle, 7, 2));
  EXPECT_GE(pollUntilButtons(7), 0) << "the middle button is the third";
  page.post(blur());
  EXPECT_GE(pollUntilButtons(0), 0) << "a page that loses focus lets every button go";
}

TEST_F(WebHostTest, TheFirstReportIsNoMotion) {
  mouse(0);
  page.post(move(10, 5));
  while (mouse(3).cx != 80) {
  }
  // Function 11 gives the motion since its previous call. The first position has nothing to be
  // measured from, so it counts as 0, not as 80 and 40.
  pc::Regs r = mouse(11);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  page.post(move(12, 4));
  while (mouse(3).cx != 96) {
  }
  r = mouse(11);
  // The registers are unsigned, so motion up or left needs the cast: one row up is -8, which would
  // otherwise read 65528. Two columns right are 16.
  EXPECT_EQ(static_cast<int16_t>(r.cx), 16);
  EXPECT_EQ(static_cast<int16_t>(r.dx), -8);
  page.post(blur());
  page.post(move(40, 20));
  while (mouse(3).cx != 320) {
  }
  // The blur makes the next report a first one again; without that, column 12 to column 40 would
  // count as 28 * 8 = 224.
  r = mouse(11);
  EXPECT_EQ(r.cx, 0) << "where the pointer went outside the page is no motion";
}

TEST_F(WebHostTest, KeysArriveAsThePcsCodes) {
  page.batches.push_back({key("ArrowUp", "ArrowUp"), key("KeyQ", "q", web::kAlt)});
  while (machine.keyboard.empty()) host.pump(machine, true);
  std::vector<int> got;
  // A key without a character is read as two values, 0 and then its scan code, so two keys give
  // four. A negative result means the buffer is empty.
  for (int c; (c = machine.keyboard.readConsoleChar()) >= 0;) got.push_back(c);
  EXPECT_EQ(got, (std::vector<int>{0, 0x48, 0, 0x10}));
}

TEST_F(WebHostTest, AWaitShowsTheFrameFirstAndOnlyWhenItChanged) {
  page.batches.push_back({key("KeyA", "a")});
  page.batches.push_back({key("KeyB", "b")});
  host.pump(machine, true);
  EXPECT_EQ(page.frames, 1);
  host.pump(machine, true);
  EXPECT_EQ(page.frames, 1) << "nothing changed on the screen";
  EXPECT_EQ(page.waits, (std::vector<int>{-1, -1})) << "no timer while nothing happens";
}

// A program's loop that polls and reads keys in turn, as the entry box does.
std::string readKeys(pc::Machine& machine, web::WebHost& host, size_t wanted) {
  std::string got;
  // The loop limit ends the test if a key was lost; the caller's comparison then shows what is
  // missing.
  for (int loops = 0; got.size() < wanted && loops < 100000; ++loops) {
    machine.keyboard.notePoll();
    host.pump(machine, false);
    const int c = machine.consoleIo(0xFF);
    if (c > 0) got += static_cast<char>(c);
  }
  return got;
}

TEST_F(WebHostTest, APasteIntoAReaderLosesNothing) {
  std::string pasted;
  for (int i = 0; i < 500; ++i) pasted += static_cast<char>('a' + i % 26);
  // One read before the paste arrives marks the program as a reader of keys. The 500 characters
  // are far more than the 15 keys the buffer keeps, so the host has to hold the rest back until
  // there is room.
  machine.consoleIo(0xFF);
  for (char c : pasted) page.post(text(std::string(1, c)));
  EXPECT_EQ(readKeys(machine, host, pasted.size()), pasted);
  EXPECT_EQ(page.bells, 0);
}

TEST_F(WebHostTest, KeysNobodyReadsAreDroppedWithTheBell) {
  for (int i = 0; i < 40; ++i) page.post(key("KeyK", "k"));
  for (int polls = 0; polls < 10; ++polls) {
    machine.keyboard.notePoll();
    host.pump(machine, false);
  }
  EXPECT_GE(page.bells, 1);
  std::string left;
  for (int c; (c = machine.keyboard.readConsoleChar()) >= 0;) left += static_cast<char>(c);
  // No read happens during the polls, so the first 15 keys fill the buffer and the other 25 are
  // gone.
  EXPECT_EQ(left, std::string(15, 'k'));
}

TEST_F(WebHostTest, APauseIsATimerOfItsLength) {
  host.pause(machine, 700);
  EXPECT_EQ(page.waits, (std::vector<int>{700}));
}

TEST_F(WebHostTest, APressEndsAPauseAndIsNotPassedOn) {
  mouse(0);
  page.batches.push_back({button(Kind::Press, pc::Button::Left, 5, 5)});
  host.pause(machine, 60000);
  EXPECT_EQ(page.waits.size(), 1u);
  page.post(button(Kind::Release, pc::Button::Left, 5, 5));
  // Again a marker, read as 8 * 8 = 64: the release of the press that ended the pause must not
  // show up as a button either.
  page.post(move(8, 1));
  pc::Regs r;
  bool pressed = false;
  do {
    r = mouse(3);
    pressed = pressed || r.bx != 0;
  } while (r.cx != 64);
  EXPECT_FALSE(pressed);
}

// A key ends a message's pause and stays typed: the program reads it next, after the keys
// typed before it.
TEST_F(WebHostTest, AKeyEndsAPauseAndIsTyped) {
  // A key already in the buffer must not end the pause, or the batch with x would not be fetched.
  machine.keyboard.type('w');
  page.batches.push_back({key("KeyX", "x")});
  host.pause(machine, 60000);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 'w');
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 'x');
  EXPECT_TRUE(machine.keyboard.empty());
}

TEST_F(WebHostTest, AKeyThePcHasNotIsNoInput) {
  page.batches.push_back({key("ShiftLeft", "Shift", web::kShift)});
  // Shift alone does not end the first wait's loop, so the host waits a second time, finds no
  // batch and gets the exception.
  EXPECT_THROW(host.pump(machine, true), pc::PowerOff) << "the host waits on";
  EXPECT_TRUE(machine.keyboard.empty());
  EXPECT_EQ(page.waits.size(), 2u);
}

// Before each wait the page hears, when it changed, whether the program reads keys: it asked
// for one since its last mouse poll but one.
TEST_F(WebHostTest, ThePageHearsWhetherTheProgramReadsKeys) {
  mouse(0);
  const auto waitOnce = [this] {
    // The column grows with the number of waits, so no move repeats the cell of the one before it.
    page.batches.push_back({move(1 + static_cast<int>(page.waits.size()), 1)});
    host.pump(machine, true);
  };
  mouse(3);
  waitOnce();
  machine.consoleIo(0xFF);
  mouse(3);
  waitOnce();
  waitOnce();  // no change: nothing to tell
  // Two polls without a read in between make the earlier read too old to count, so the page is
  // told false again.
  mouse(3);
  mouse(3);
  waitOnce();
  EXPECT_EQ(page.keysRead, (std::vector<bool>{false, true, false}));
}

}  // namespace
