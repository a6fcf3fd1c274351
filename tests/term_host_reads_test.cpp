// When the terminal host looks at its input: signals are seen without a wait for them, and
// a pending Esc takes in what came meanwhile before its timeout decides.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "support/pty_pair.h"
#include "term/terminal.h"
#include "term/terminal_host.h"

namespace {

using namespace std::chrono_literals;

// A pseudo-terminal pair, 80 x 25, with a thread that reads what is written to it (so that
// writes never block) and answers the device-attributes query the terminal is given back with.
class Pty {
 public:
  Pty() {
    reader_ = std::jthread([this](const std::stop_token& stop) { readOutput(stop); });
  }
  ~Pty() {
    reader_.request_stop();
    reader_.join();
  }
  int slave() const { return ends_.slave; }
  void send(std::string_view bytes) { (void)!write(ends_.master, bytes.data(), bytes.size()); }
  // Whether input waits on the slave side, unread, within `deadline`.
  bool inputWaits(std::chrono::milliseconds deadline) const {
    pollfd p{ends_.slave, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(deadline.count())) == 1;
  }

 private:
  void readOutput(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      pollfd p{ends_.master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(ends_.master, buffer, sizeof buffer);
      if (n <= 0) continue;
      if (std::string_view(buffer, static_cast<size_t>(n)).find("\x1b[c") != std::string_view::npos)
        send("\x1b[?62c");
    }
  }

  mmetest::PtyPair ends_;
  std::jthread reader_;
};

// A signal's note is taken by the next look, however long ago the last wait was, and once.
TEST(TermSignals, ANoteIsTakenWithoutAWaitAndOnlyOnce) {
  Pty pty;
  term::Terminal terminal(pty.slave(), pty.slave());
  EXPECT_FALSE(terminal.takeSignals().resized) << "nothing noted yet";
  raise(SIGWINCH);
  const term::Terminal::Signals first = terminal.takeSignals();
  EXPECT_TRUE(first.resized);
  EXPECT_FALSE(first.continued);
  EXPECT_FALSE(terminal.takeSignals().resized) << "taken already";
  raise(SIGCONT);
  raise(SIGWINCH);
  const term::Terminal::Signals both = terminal.takeSignals();
  EXPECT_TRUE(both.resized);
  EXPECT_TRUE(both.continued);
  EXPECT_FALSE(terminal.takeSignals().continued) << "taken already";
}

// The Esc was read and its timeout has passed while the program was busy; the rest of a
// sequence has come since. A wait reads it before the timeout decides: the Esc is no key of
// its own but the start of the sequence, as the look before the wait always found.
TEST(TermHostReads, APendingEscTakesWhatCameBeforeItsTimeoutDecides) {
  Pty pty;
  term::TerminalHost host(pty.slave(), pty.slave(), term::ColourMode::Ansi16);
  pc::Machine machine(host);
  ASSERT_TRUE(pty.inputWaits(5s)) << "the answer to the set-up's query";
  host.pump(machine, false);
  ASSERT_FALSE(pty.inputWaits(0ms)) << "the answer taken";
  pty.send("\x1b");
  ASSERT_TRUE(pty.inputWaits(5s)) << "the Esc on its way";
  host.pump(machine, false);
  ASSERT_FALSE(pty.inputWaits(0ms)) << "the Esc read";
  EXPECT_TRUE(machine.keyboard.empty()) << "the Esc waits for its timeout";
  std::this_thread::sleep_for(term::kEscTimeout + 10ms);
  pty.send("[A");
  ASSERT_TRUE(pty.inputWaits(5s)) << "the rest on its way";
  host.pump(machine, true);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 0);
  EXPECT_EQ(machine.keyboard.readConsoleChar(), 0x48) << "Up";
  EXPECT_TRUE(machine.keyboard.empty());
}

}  // namespace
