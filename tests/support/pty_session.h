// mme itself under a pseudo-terminal, its output fed into an emulated terminal.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/pty_pair.h"
#include "support/pump_until.h"
#include "support/vterm_screen.h"

namespace mmetest {

// The path of the mme under test.
std::string mmeBinary();

// A program other than mme to start on the pseudo-terminal (a shell that starts mme as a job).
struct OtherProgram {
  explicit OtherProgram(std::vector<std::string> command) : argv(std::move(command)) {}
  std::vector<std::string> argv;
};

// mme on the slave side of a pseudo-terminal whose master feeds an emulated terminal.
class PtySession {
 public:
  // mme with `args`; `extraEnv` ("NAME=value") adds to its small environment. Without
  // XDG_STATE_HOME there, mme keeps its unsaved work in a fresh folder of the session's.
  explicit PtySession(std::vector<std::string> args = {}, std::vector<std::string> extraEnv = {});
  explicit PtySession(OtherProgram program, std::vector<std::string> extraEnv = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(const std::string& bytes);
  void resize(int cols, int rows);
  // Shows mme's output on the emulator until `done` holds; fails naming `awaited` when it
  // never does.
  ::testing::AssertionResult waitFor(std::string_view awaited, const std::function<bool()>& done);
  // Waits for `text` on row `row` (0-based) from column `col` on, anywhere on the row, or
  // gone from the row; a failure says what the row shows.
  ::testing::AssertionResult waitForText(int row, int col, const std::string& text);
  ::testing::AssertionResult waitForTextOnRow(int row, const std::string& text);
  ::testing::AssertionResult waitForNoTextOnRow(int row, const std::string& text);
  // Reads until the program has ended: its wait status, or -1 and a failure at the deadline.
  int waitForExit();

  EmulatedTerminal vt{80, 25};
  std::string output;  // every byte the program wrote, as the emulator got it
  termios before{};
  pid_t pid() const { return pid_; }
  int slave() const { return pty_.slave; }

 private:
  void start(std::vector<std::string> argv, std::vector<std::string> extraEnv);
  void readOutput(int timeoutMs);
  ::testing::AssertionResult showingRow(int row, ::testing::AssertionResult result) const;

  PtyPair pty_;
  std::string stateHome_;  // the state folder made for this session alone; empty if none
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Checks that the terminal is as it was before mme started: its modes and the emulator's.
void expectTerminalGivenBack(const PtySession& s);

// mme without a terminal: standard input from /dev/null, `shellArguments` as a shell reads
// them (redirections included), what comes on standard output and the exit status.
struct ProgramRun {
  std::string output;
  int status;
};
ProgramRun runWithoutTerminal(const std::string& shellArguments);

// SGR mouse reports for cell (col, row), 0-based.
std::string sgrMove(int col, int row);
std::string sgrClick(int col, int row, int button = 0);

}  // namespace mmetest
