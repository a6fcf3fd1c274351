// The terminal host on a pseudo-terminal, driving a machine in this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pc/machine.h"
#include "support/mouse_call.h"
#include "support/pty_pair.h"
#include "support/pump_until.h"
#include "term/terminal_host.h"

namespace {

using namespace std::chrono_literals;
using mmetest::pumpUntil;

using Pty = mmetest::PtyPair;

// The host owns the slave side; a thread reads the master side (the host's output would
// fill the pseudo-terminal and block otherwise) and answers the device-attributes query.
// At the test's deadline the thread hangs the terminal up, which powers the machine off: a
// host that waits for input that never comes then ends too.
class HostOnPty : public ::testing::Test {
 protected:
  HostOnPty() = default;

  void send(const std::string& bytes) { (void)!write(pty_.master, bytes.data(), bytes.size()); }

  // Bytes sent that the host has not read yet.
  int unread() const {
    int n = 0;
    ioctl(pty_.slave, FIONREAD, &n);
    return n;
  }

  // Calls `pump` until `done` holds, or fails naming `awaited` at the test's deadline.
  ::testing::AssertionResult pumpFor(std::string_view awaited, const std::function<bool()>& done,
                                     const std::function<void()>& pump) {
    try {
      return pumpUntil(awaited, done, pump, deadline_);
    } catch (const pc::PowerOff&) {
      return ::testing::AssertionFailure()
             << "never saw " << awaited << " before the terminal was hung up at the deadline";
    }
  }

  // Polls the mouse (INT 33h function 3) until an answer is `seen`.
  ::testing::AssertionResult pollFor(std::string_view awaited,
                                     const std::function<bool(const pc::Regs&)>& seen) {
    return pumpFor(
        awaited, [&] { return seen(mouse(3)); }, [] {});
  }
  ::testing::AssertionResult pollForPointerAt(uint16_t x) {
    return pollFor("the pointer at x " + std::to_string(x),
                   [x](const pc::Regs& r) { return r.cx == x; });
  }
  ::testing::AssertionResult pollForButtons(uint16_t buttons) {
    return pollFor("buttons " + std::to_string(buttons),
                   [buttons](const pc::Regs& r) { return r.bx == buttons; });
  }
  ::testing::AssertionResult pumpForAKey() {
    return pumpFor(
        "a key", [&] { return !machine.keyboard.empty(); }, [&] { host.pump(machine, true); });
  }

  pc::Regs mouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    return mmetest::mouseCall(machine, function, cx, dx);
  }

 protected:
  const mmetest::Deadline deadline_;  // of the whole test

 private:
  Pty pty_;
  // Declared after the terminal and before the host, so that it still answers while the
  // host gives the terminal back.
  std::jthread reader_{[this](const std::stop_token& stop) { readOutput(stop); }};

 protected:
  std::atomic<bool> bellHeard = false;
  term::TerminalHost host{pty_.slave, pty_.slave, term::ColourMode::Ansi16};
  pc::Machine machine{host};

 private:
  void readOutput(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      if (deadline_.passed()) {
        close(pty_.master);
        pty_.master = -1;
        return;
      }
      pollfd p{pty_.master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(pty_.master, buffer, sizeof buffer);
      if (n <= 0) continue;
      const std::string_view out(buffer, static_cast<size_t>(n));
      if (out.find("\x1b[c") != std::string_view::npos) send("\x1b[?62c");
      if (out.find('\a') != std::string_view::npos) bellHeard = true;
    }
  }
};

TEST_F(HostOnPty, PressAndReleaseInOneReadMakeAClick) {
  mouse(0);
  send("\x1b[<35;11;6M\x1b[<0;11;6M\x1b[<0;11;6m");
  pc::Regs r;
  ASSERT_TRUE(pollFor("a button down", [&](const pc::Regs& now) {
    r = now;
    return r.bx != 0;
  }));
  EXPECT_EQ(r.bx, 1) << "the press has a poll of its own";
  EXPECT_EQ(r.cx, 80);
  EXPECT_EQ(r.dx, 40);
  EXPECT_EQ(mouse(3).bx, 0) << "the release comes at the next poll";
}

TEST_F(HostOnPty, BothButtonsHeldAtOnce) {
  mouse(0);
  send("\x1b[<0;7;2M\x1b[<2;7;2M");
  EXPECT_TRUE(pollForButtons(3));
}

TEST_F(HostOnPty, MiddleButtonIsBitTwo) {
  mouse(0);
  send("\x1b[<1;7;2M");
  uint16_t seen = 0;
  ASSERT_TRUE(pollFor("a button down", [&](const pc::Regs& r) {
    seen = r.bx;
    return seen != 0;
  }));
  EXPECT_EQ(seen, 4);
  send("\x1b[O");  // a loss of focus lets it go, as the other two
  EXPECT_TRUE(pollForButtons(0));
}

// After the program places the pointer it stays there, whatever the terminal reported
// before, until the mouse moves.
TEST_F(HostOnPty, PlacedPointerStaysUntilTheMouseMoves) {
  mouse(0);
  send("\x1b[<35;11;6M");
  ASSERT_TRUE(pollForPointerAt(80));
  mouse(4, 30 * 8, 20 * 8);
  EXPECT_EQ(mouse(3).cx, 240);
  EXPECT_EQ(mouse(3).cx, 240);
  send("\x1b[<35;12;6M");
  uint16_t x = 240;
  ASSERT_TRUE(pollFor("the pointer moved", [&](const pc::Regs& r) {
    x = r.cx;
    return x != 240;
  }));
  EXPECT_EQ(x, 88);
}

// The first report says where the mouse is, not how far it went: the pointer jumps there and
// the motion counters stay at 0; from then on, motion counts. After a stop, the next report
// is a first one again.
TEST_F(HostOnPty, TheFirstReportIsNoMotion) {
  mouse(0);
  send("\x1b[<35;11;6M");
  ASSERT_TRUE(pollForPointerAt(80));
  pc::Regs r = mouse(11);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  send("\x1b[<35;13;5M");
  ASSERT_TRUE(pollForPointerAt(96));
  r = mouse(11);
  EXPECT_EQ(static_cast<int16_t>(r.cx), 16);
  EXPECT_EQ(static_cast<int16_t>(r.dx), -8);

  raise(SIGCONT);
  send("\x1b[<35;41;21M");
  ASSERT_TRUE(pollForPointerAt(320));
  r = mouse(11);
  EXPECT_EQ(r.cx, 0) << "where the mouse went while stopped is no motion";
  EXPECT_EQ(r.dx, 0);
}

TEST_F(HostOnPty, APasteIntoAReaderLosesNothing) {
  std::string pasted;
  for (int i = 0; i < 500; ++i) pasted += static_cast<char>('a' + i % 26);
  machine.consoleIo(0xFF);
  send(pasted);
  // A program's loop that polls and reads keys in turn, as the entry box does.
  std::string got;
  EXPECT_TRUE(pumpFor(
      "all 500 keys", [&] { return got.size() >= pasted.size(); },
      [&] {
        machine.keyboard.notePoll();
        host.pump(machine, false);
        const int c = machine.consoleIo(0xFF);
        if (c > 0) got += static_cast<char>(c);
      }));
  EXPECT_EQ(got, pasted);
  EXPECT_FALSE(bellHeard);
}

TEST_F(HostOnPty, KeysNobodyReadsAreDroppedWithTheBell) {
  send(std::string(200, 'k'));
  // Polls that read no key, as the main screen's.
  EXPECT_TRUE(pumpFor(
      "the bell, with every key read from the terminal", [&] { return bellHeard && unread() == 0; },
      [&] {
        machine.keyboard.notePoll();
        host.pump(machine, false);
        std::this_thread::sleep_for(1ms);
      }));
  std::string left;
  for (int c; (c = machine.keyboard.readConsoleChar()) >= 0;) left += static_cast<char>(c);
  EXPECT_EQ(left, std::string(15, 'k'));
}

// A flood of clicks: the driver keeps what its queue holds, the rest goes with the bell,
// and the host reads the terminal dry meanwhile.
TEST_F(HostOnPty, ClicksNobodyPollsForAreDroppedWithTheBell) {
  mouse(0);
  std::string clicks;
  for (int i = 0; i < 500; ++i) clicks += "\x1b[<1;11;6M\x1b[<1;11;6m";
  send(clicks);
  EXPECT_TRUE(pumpFor(
      "the bell, with every report read from the terminal",
      [&] { return bellHeard && unread() == 0; },
      [&] {
        host.pump(machine, false);
        std::this_thread::sleep_for(1ms);
      }));
  int seen = 0;
  uint16_t last = 0;
  for (int polls = 0; polls < 100; ++polls) {
    mouse(4, 80, 40);  // a placement: the next poll comes back at once
    const uint16_t now = mouse(3).bx;
    seen += now == 4 && last == 0 ? 1 : 0;
    last = now;
  }
  EXPECT_EQ(seen, pc::kMousePressQueue);
  EXPECT_EQ(last, 0);
}

TEST_F(HostOnPty, EscAloneArrivesAfterTheTimeout) {
  send("\x1b");
  ASSERT_TRUE(pumpForAKey());
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 27);
  EXPECT_TRUE(machine.keyboard.empty());
}

TEST_F(HostOnPty, AltKeyInOneReadIsNoEsc) {
  send("\x1bq");
  ASSERT_TRUE(pumpForAKey());
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 0);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 0x10);
  EXPECT_TRUE(machine.keyboard.empty());
}

// st sends its Del as CSI P, and kitty its F1 once its protocol is on: the terminal's answer
// to the query decides. st's Ctrl+Del, CSI M, is no mouse report: the bytes after it are keys.
TEST_F(HostOnPty, CsiPIsDelUntilTheKittyProtocolIsOn) {
  std::vector<int> got;
  auto readKeys = [&](size_t count) {
    return pumpFor(
        std::to_string(count) + " key codes", [&] { return got.size() >= count; },
        [&] {
          machine.keyboard.notePoll();
          host.pump(machine, false);
          for (int c; (c = machine.keyboard.readConsoleChar()) >= 0;) got.push_back(c);
        });
  };
  send("\x1b[P\x1b[M.");
  ASSERT_TRUE(readKeys(5));
  EXPECT_EQ(got, (std::vector<int>{0, 0x53, 0, 0x93, '.'})) << "Del, Ctrl+Del, '.'";
  got.clear();
  send("\x1b[?1u");
  ASSERT_TRUE(pumpFor(
      "the kitty answer read", [&] { return unread() == 0; }, [&] { host.pump(machine, false); }));
  host.pump(machine, false);
  send("\x1b[P");
  ASSERT_TRUE(readKeys(2));
  EXPECT_EQ(got, (std::vector<int>{0, 0x3B})) << "F1";
}

// A button held when the process was stopped may have been let go meanwhile: after the
// continue it is up, and the next press counts.
TEST_F(HostOnPty, ContinueAfterAStopReleasesHeldButtons) {
  mouse(0);
  send("\x1b[<0;7;2M");
  ASSERT_TRUE(pollForButtons(1));

  raise(SIGCONT);
  send("\x1b[<0;7;2M\x1b[<35;9;2M");  // pressed again, then moved on
  bool sawReleased = false;
  pc::Regs r;
  ASSERT_TRUE(pollFor("the pointer at x 64", [&](const pc::Regs& now) {
    r = now;
    sawReleased = sawReleased || r.bx == 0;
    return r.cx == 64;
  }));
  EXPECT_TRUE(sawReleased);
  EXPECT_EQ(r.bx, 1) << "the press after the continue holds the button";
}

// A message's pause ends at the first press, which the machine never sees, nor its release.
TEST_F(HostOnPty, APressEndsAPauseAndIsNotPassedOn) {
  mouse(0);
  send("\x1b[<0;5;5M\x1b[<0;5;5m");
  host.pause(machine, 60000);
  send("\x1b[<35;9;2M");  // then the mouse moves on
  bool pressed = false;
  ASSERT_TRUE(pollFor("the pointer at x 64", [&](const pc::Regs& r) {
    pressed = pressed || r.bx != 0;
    return r.cx == 64;
  }));
  EXPECT_FALSE(pressed);
}

// A key ends a message's pause and stays typed: the program reads it next, after the keys
// typed before it.
TEST_F(HostOnPty, AKeyEndsAPauseAndIsTyped) {
  machine.keyboard.type('w');
  send("x");
  host.pause(machine, 60000);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 'w');
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 'x');
  EXPECT_TRUE(machine.keyboard.empty());
}

// Where the program only polls the mouse, Ctrl+C is the host's: twice ends the machine.
TEST_F(HostOnPty, CtrlCTwiceWhereNoKeysAreReadEnds) {
  send("\x03\x03");
  EXPECT_THROW((void)pumpUntil(
                   "the machine powered off", [] { return false; },
                   [&] { host.pump(machine, true); }, deadline_),
               pc::PowerOff);
  EXPECT_TRUE(host.endRequested()) << "powered off by the Ctrl+Cs, not by the hang-up";
  EXPECT_TRUE(machine.keyboard.empty());
}

// Ctrl+Z stops mme only where no keys are read (shown on a shell's job in
// term_stop_test.cpp); in an entry box or the recorder it is a key.
TEST_F(HostOnPty, CtrlZIsAKeyWhereTheProgramReadsKeys) {
  machine.consoleIo(0xFF);
  send("\x1a");
  ASSERT_TRUE(pumpForAKey());
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 26);
}

TEST_F(HostOnPty, CtrlCIsAKeyWhereTheProgramReadsKeys) {
  machine.consoleIo(0xFF);  // the program asks for a key
  send("\x03\x03");
  ASSERT_TRUE(pumpForAKey());
  host.pump(machine, false);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 3);
  EXPECT_FALSE(host.endRequested());
}

// What the terminal answers to the set-up's queries, besides the device attributes.
struct TerminalAnswers {
  bool kittyKeyboard = false;
  const char* cursorShape = nullptr;  // the answer to the request for the cursor's shape
  // Where not null, the answer on the alternate screen: a terminal with a shape for each
  // screen, as kitty has.
  const char* alternateCursorShape = nullptr;
};

// Whether the terminal is on its alternate screen after `got`, having been on it before
// (`alternate`) or not; `at` is where in `got` to look.
bool onAlternateScreen(std::string_view got, size_t at, bool alternate) {
  const size_t on = got.substr(0, at).rfind("\x1b[?1049h");
  const size_t off = got.substr(0, at).rfind("\x1b[?1049l");
  if (on == std::string_view::npos && off == std::string_view::npos) return alternate;
  return off == std::string_view::npos || (on != std::string_view::npos && on > off);
}

// What the terminal answers to the queries in what it just read; `alternate`: whether it is
// on its alternate screen, kept from read to read.
std::string repliesTo(std::string_view got, const TerminalAnswers& answers, bool& alternate) {
  std::string reply;
  const size_t query = got.find("\x1bP$q q\x1b\\");
  if (answers.cursorShape && query != std::string_view::npos) {
    const bool onAlternate = onAlternateScreen(got, query, alternate);
    reply += onAlternate && answers.alternateCursorShape ? answers.alternateCursorShape
                                                         : answers.cursorShape;
  }
  alternate = onAlternateScreen(got, got.size(), alternate);
  if (answers.kittyKeyboard && got.find("\x1b[?u") != std::string_view::npos) reply += "\x1b[?0u";
  if (got.find("\x1b[c") != std::string_view::npos) reply += "\x1b[?62c";
  return reply;
}

// Everything a host writes to its terminal from start to end, with the BIOS cursor shown or
// not. The terminal answers the queries as it reads them; the host reads the answers.
std::string wholeSessionOutput(bool cursorShown, TerminalAnswers answers = {}) {
  Pty pty;
  std::mutex mutex;
  std::string output;
  std::jthread reader([&](const std::stop_token& stop) {
    bool alternate = false;
    for (;;) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) {
        if (stop.stop_requested()) return;
        continue;
      }
      char buffer[8192];
      const ssize_t n = read(pty.master, buffer, sizeof buffer);
      if (n <= 0) continue;
      const std::string_view got(buffer, static_cast<size_t>(n));
      const std::string reply = repliesTo(got, answers, alternate);
      (void)!write(pty.master, reply.data(), reply.size());
      const std::lock_guard lock(mutex);
      output += got;
    }
  });
  auto written = [&](std::string_view part) {
    const std::lock_guard lock(mutex);
    return output.find(part) != std::string::npos;
  };
  {
    term::TerminalHost host{pty.slave, pty.slave, term::ColourMode::Ansi16};
    pc::Machine machine{host};
    // The answers are read: the host has switched its keyboard mode.
    EXPECT_TRUE(pumpUntil(
        "the host take the terminal's answers",
        [&] {
          return written(answers.kittyKeyboard ? term::kKittyKeyboardOn : term::kModifyOtherKeysOn);
        },
        [&] {
          host.pump(machine, false);
          std::this_thread::sleep_for(1ms);
        }));
    pc::Regs r;
    r.ax = 0x0100;
    r.cx = cursorShown ? 0x0607 : 0x2000;
    machine.int10(r);
    host.bell(machine);
  }
  reader.request_stop();
  reader.join();
  return output;
}

bool has(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool setsCursorShape(const std::string& text) {
  return std::regex_search(text, std::regex("\x1b\\[[0-9]* q"));
}

// The terminal's own settings come back as the user had them, not as a default.
TEST(TermHost, GivesBackTheUsersSettings) {
  const std::string out = wholeSessionOutput(false);
  ASSERT_TRUE(has(out, "\x1b[?1036s"));
  EXPECT_LT(out.find("\x1b[?1036s"), out.find("\x1b[?1036h")) << "saved before it is set";
  EXPECT_TRUE(has(out, "\x1b[?1036r"));
  EXPECT_FALSE(has(out, "\x1b[?1036l"));
  EXPECT_LT(out.find("\x1b[>4;2m"), out.find("\x1b[>4m")) << "modifyOtherKeys as configured";
  EXPECT_FALSE(has(out, "\x1b[>4;0m"));
  EXPECT_FALSE(setsCursorShape(out)) << "the cursor's shape was never touched";
}

TEST(TermHost, ResetsTheCursorShapeOnlyOnceItWasSet) {
  const std::string out = wholeSessionOutput(true);
  ASSERT_TRUE(has(out, "\x1b[4 q"));
  EXPECT_GT(out.rfind("\x1b[0 q"), out.rfind("\x1b[4 q"));
  EXPECT_NE(out.rfind("\x1b[0 q"), std::string::npos);
}

// The shape the terminal told comes back, not its default; an answer it refused or did not
// give leaves the default.
TEST(TermHost, PutsBackTheCursorShapeTheTerminalTold) {
  const std::string out = wholeSessionOutput(true, {false, "\x1bP1$r2 q\x1b\\"});
  ASSERT_TRUE(has(out, "\x1b[4 q"));
  EXPECT_GT(out.rfind("\x1b[2 q"), out.rfind("\x1b[4 q"));
  EXPECT_FALSE(has(out, "\x1b[0 q"));

  const std::string refused = wholeSessionOutput(true, {false, "\x1bP0$r\x1b\\"});
  EXPECT_GT(refused.rfind("\x1b[0 q"), refused.rfind("\x1b[4 q"));
}

// A terminal with a cursor for each screen tells the user's shape only on the user's screen:
// the question comes before the switch, and that shape comes back.
TEST(TermHost, AsksForTheCursorShapeBeforeTheAlternateScreen) {
  const std::string out =
      wholeSessionOutput(true, {false, "\x1bP1$r3 q\x1b\\", "\x1bP1$r2 q\x1b\\"});
  ASSERT_TRUE(has(out, "\x1bP$q q\x1b\\"));
  ASSERT_TRUE(has(out, "\x1b[?1049h"));
  EXPECT_LT(out.find("\x1bP$q q\x1b\\"), out.find("\x1b[?1049h"));
  ASSERT_TRUE(has(out, "\x1b[?1049l"));
  const std::string afterSwitchBack = out.substr(out.rfind("\x1b[?1049l"));
  EXPECT_TRUE(has(afterSwitchBack, "\x1b[3 q")) << "the user's blinking underline";
  EXPECT_FALSE(has(afterSwitchBack, "\x1b[2 q"));
}

// kitty takes modifyOtherKeys for an error: with its own protocol on, neither it nor its
// reset is sent.
TEST(TermHost, NoModifyOtherKeysWhereTheKittyProtocolIsOn) {
  const std::string out = wholeSessionOutput(false, {true, nullptr});
  EXPECT_TRUE(has(out, "\x1b[>1u"));
  EXPECT_FALSE(has(out, "\x1b[>4"));
  EXPECT_TRUE(has(out, "\x1b[<u")) << "the kitty protocol is switched off again";
}

}  // namespace
