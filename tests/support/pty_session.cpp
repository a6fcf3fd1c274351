/*
 * Runs a program on the slave of a pseudo-terminal while the test plays the terminal at the
 * master. Both constructors end in `start`, which forks and execs with a small environment. No
 * thread reads in the background: output moves only while a wait runs, when `readOutput` records
 * it, feeds it to the emulator and writes the emulator's answers back. The text waits judge the
 * emulator's screen, so a test sends input, waits for its effect and only then looks.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace mmetest {

namespace {

const std::string kMme = std::string(MME_BIN_DIR) + "/mme";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::string mmeBinary() {
  return kMme;
}

PtySession::PtySession(std::vector<std::string> args, std::vector<std::string> extraEnv) {
  args.insert(args.begin(), kMme);
  start(std::move(args), std::move(extraEnv));
}

PtySession::PtySession(OtherProgram program, std::vector<std::string> extraEnv) {
  start(std::move(program.argv), std::move(extraEnv));
}

void PtySession::start(std::vector<std::string> args, std::vector<std::string> extraEnv) {
  // Saved before the fork, while the program cannot have changed the modes yet;
  // expectTerminalGivenBack compares with these.
  tcgetattr(pty_.slave, &before);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  if (const char* asan = std::getenv("ASAN_OPTIONS"))
    env.push_back(std::string("ASAN_OPTIONS=") + asan);
  // Unsaved work is kept in a state folder of the session's own, unless the test names one.
  const bool ownState = std::none_of(extraEnv.begin(), extraEnv.end(), [](const std::string& e) {
    return e.starts_with("XDG_STATE_HOME=");
  });
  if (ownState) {
    char folder[] = "/tmp/mme-state-XXXXXX";
    if (mkdtemp(folder) != nullptr) {
      stateHome_ = folder;
      env.push_back("XDG_STATE_HOME=" + stateHome_);
    }
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // `envp` points into the strings of `env`, so `env` must be complete here: a later push_back
  // could move them and leave dangling pointers.
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so setsid must come
    // before TIOCSCTTY.
    setsid();
    ioctl(pty_.slave, TIOCSCTTY, 0);
    dup2(pty_.slave, 0);
    dup2(pty_.slave, 1);
    dup2(pty_.slave, 2);
    // A master kept open in the child would keep the terminal from hanging up when the test closes
    // its own end.
    close(pty_.master);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; _exit leaves alone the buffered streams and exit handlers
    // that fork copied from the test.
    _exit(127);
  }
}

PtySession::~PtySession() {
  // Once waitForExit has reaped the child, its pid may belong to another process and must not be
  // killed.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!stateHome_.empty()) std::filesystem::remove_all(stateHome_, ec);
}

void PtySession::send(const std::string& bytes) {
  (void)!write(pty_.master, bytes.data(), bytes.size());
}

void PtySession::resize(int cols, int rows) {
  pty_.resize(cols, rows);
}

::testing::AssertionResult PtySession::waitFor(std::string_view awaited,
                                               const std::function<bool()>& done) {
  return pumpUntil(awaited, done, [this] { readOutput(100); });
}

::testing::AssertionResult PtySession::waitForText(int row, int col, const std::string& text) {
  const std::string awaited =
      "\"" + text + "\" on row " + std::to_string(row) + " from column " + std::to_string(col);
  return showingRow(row, waitFor(awaited, [&] { return vt.rowText(row, col).starts_with(text); }));
}

::testing::AssertionResult PtySession::waitForTextOnRow(int row, const std::string& text) {
  const std::string awaited = "\"" + text + "\" on row " + std::to_string(row);
  return showingRow(row, waitFor(awaited, [&] { return contains(vt.rowText(row), text); }));
}

::testing::AssertionResult PtySession::waitForNoTextOnRow(int row, const std::string& text) {
  const std::string awaited = "row " + std::to_string(row) + " without \"" + text + "\"";
  return showingRow(row, waitFor(awaited, [&] { return !contains(vt.rowText(row), text); }));
}

::testing::AssertionResult PtySession::showingRow(int row,
                                                  ::testing::AssertionResult result) const {
  // The row is read after the wait is over, so the message shows it as it stood when the wait gave
  // up.
  if (!result) result << "; the row reads \"" << vt.rowText(row) << "\"";
  return result;
}

int PtySession::waitForExit() {
  int status = 0;
  // WNOHANG lets reading go on between the checks; a program blocked on a full terminal buffer
  // would never end if nobody read it.
  const ::testing::AssertionResult ended = pumpUntil(
      "the program end", [&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
      [this] { readOutput(50); });
  if (!ended) {
    ADD_FAILURE() << ended.message();
    return -1;
  }
  exited_ = true;
  readOutput(0);
  return status;
}

void PtySession::readOutput(int timeoutMs) {
  pollfd p{pty_.master, POLLIN, 0};
  while (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
    char buffer[8192];
    const ssize_t n = read(pty_.master, buffer, sizeof buffer);
    if (n <= 0) return;
    output.append(buffer, static_cast<size_t>(n));
    vt.feed({buffer, static_cast<size_t>(n)});
    send(vt.takeAnswers());
    // Only the first poll waits; the later ones take what is already there.
    timeoutMs = 0;
  }
}

void expectTerminalGivenBack(const PtySession& s) {
  termios after{};
  tcgetattr(s.slave(), &after);
  EXPECT_EQ(after.c_lflag, s.before.c_lflag);
  EXPECT_EQ(after.c_iflag, s.before.c_iflag);
  EXPECT_EQ(after.c_oflag, s.before.c_oflag);
  EXPECT_EQ(after.c_cflag, s.before.c_cflag);
  EXPECT_EQ(after.c_cc[VMIN], s.before.c_cc[VMIN]);
  // The emulator knows only the output already read, so these checks belong after waitForExit,
  // which does a last read.
  EXPECT_FALSE(s.vt.altScreen);
  EXPECT_EQ(s.vt.mouseMode, 0);
  EXPECT_TRUE(s.vt.cursorVisible);
}

ProgramRun runWithoutTerminal(const std::string& shellArguments) {
  ProgramRun r;
  // A shell applies redirections from left to right, so one for input in `shellArguments`
  // overrides /dev/null.
  FILE* p = popen((kMme + " </dev/null " + shellArguments).c_str(), "r");
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  r.status = pclose(p);
  return r;
}

std::string sgrMove(int col, int row) {
  // 35 is 32 for motion plus 3 for no button, and the report counts cells from 1: sgrMove(4, 2)
  // ends in 35;5;3M.
  return "\x1b[<35;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + "M";
}

std::string sgrClick(int col, int row, int button) {
  const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  const std::string b = std::to_string(button);
  return "\x1b[<" + b + ";" + at + "M\x1b[<" + b + ";" + at + "m";
}

}  // namespace mmetest
