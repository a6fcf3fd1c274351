// mme itself under a pseudo-terminal, its output fed into an emulated terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/vterm_screen.h"

namespace mmetest {

// mme on the slave side of a pseudo-terminal whose master feeds an emulated terminal.
class PtySession {
 public:
  explicit PtySession(std::vector<std::string> args = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(const std::string& bytes);
  void resize(int cols, int rows);
  // Shows mme's output on the emulator until `done` holds; false when it never does.
  bool waitFor(const std::function<bool()>& done);
  // Reads until mme has ended; its wait status, or -1 when it does not end.
  int waitForExit();

  EmulatedTerminal vt{80, 25};
  std::string received;  // every byte mme wrote, as it came
  termios before{};
  pid_t pid() const { return pid_; }
  int slave() const { return slave_; }

 private:
  void readOutput(int timeoutMs);

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Checks that the terminal is as it was before mme started: its modes and the emulator's.
void expectTerminalGivenBack(const PtySession& s);

// SGR mouse reports for cell (col, row), 0-based.
// mme without a terminal: standard input from /dev/null, `shellArguments` as a shell reads
// them (redirections included), what comes on standard output and the exit status.
struct ProgramRun {
  std::string output;
  int status;
};
ProgramRun runWithoutTerminal(const std::string& shellArguments);

std::string sgrMove(int col, int row);
std::string sgrClick(int col, int row, int button = 0);

}  // namespace mmetest
