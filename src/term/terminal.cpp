#include "term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "term/decoder.h"
#include "term/ending_signals.h"

namespace term {

// The cursor's shape is asked for on the user's screen: a terminal may keep one shape for
// each screen (kitty does), and the shape to put back is the one the user sees there.
const std::string_view kTerminalSetUp =
    "\x1bP$q q\x1b\\"                               // asks for the cursor's shape, to put it back
    "\x1b[?1049h"                                   // alternate screen
    "\x1b[?25l"                                     // no cursor until the BIOS shows one
    "\x1b[?7l"                                      // no autowrap: the last cell must not scroll
    "\x1b[?1036s\x1b[?1036h"                        // Alt sends an Esc prefix (the user's kept)
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h"  // every motion, in SGR form only
    "\x1b[?1004h"                                   // focus reports
    "\x1b[?u\x1b[c";  // asks for the kitty protocol; the device attributes answer in any case

// The user's own settings come back: 1036 as saved.
const std::string_view kTerminalTearDown =
    "\x1b[<u\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1036r"
    "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

namespace {

constexpr char kNoteResized = 'W';
constexpr char kNoteContinued = 'C';
constexpr char kNoteEnd = 'E';
// How long the program has to end on its own once an ending signal came.
constexpr unsigned kEndGraceSeconds = 3;
constexpr int kDrainMilliseconds = 200;

// What the signal handlers need to give the terminal back. A signal can come at any time,
// so this lives outside the Terminal, set while one owns the terminal.
struct SignalContext {
  int in = -1, out = -1;
  int pipeRead = -1, pipeWrite = -1;
  volatile sig_atomic_t noted = 0;  // a note was written to the pipe since it was last read
  termios saved{};
  volatile sig_atomic_t active = 0;             // the terminal is in our modes now
  volatile sig_atomic_t cursorShaped = 0;       // the BIOS cursor was shown: its shape was set
  volatile sig_atomic_t usersCursorShape = -1;  // as the terminal told it; -1 unknown
  volatile sig_atomic_t kittyKeyboard = 0;      // the terminal took the kitty keyboard protocol
  volatile sig_atomic_t modifyOtherKeys = 0;    // modifyOtherKeys was asked for
  sigset_t handled{};                           // every signal with a handler here
  volatile sig_atomic_t titleSaved = 0;         // the user's window title waits on the title stack
  volatile sig_atomic_t endSignal = 0;          // the ending signal that came first; 0 none
  bool atExitRegistered = false;
};
SignalContext signalContext;

// Every signal whose default action ends the process, but the real-time ones (below) and
// SIGKILL, which cannot be caught; those sent from outside (endingSignals) let the program
// end on its own first. SIGXFSZ is ignored instead: a write past the file size
// limit fails as a full disk does (pc::Disk).
constexpr int kFatalSignals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                                 SIGILL,    SIGABRT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU,
                                 SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Calls `f` for every signal that ends the process by default, the real-time ones too.
template <typename F>
void forEachFatalSignal(F f) {
  for (int sig : kFatalSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// ESC [ N SP q, built without the library: a signal handler writes it.
void writeCursorShape(int fd, int shape) {
  char bytes[8] = {'\x1b', '['};
  size_t n = 2;
  if (shape >= 10) bytes[n++] = static_cast<char>('0' + shape / 10 % 10);
  bytes[n++] = static_cast<char>('0' + shape % 10);
  bytes[n++] = ' ';
  bytes[n++] = 'q';
  writeAll(fd, {bytes, n});
}

// The modes of the set-up undone, the cursor's shape the user's again when it was changed
// (or the terminal's default, when the terminal did not tell it). Async-signal-safe.
void writeTearDown(int fd) {
  SignalContext& c = signalContext;
  if (c.modifyOtherKeys) writeAll(fd, kModifyOtherKeysReset);
  writeAll(fd, kTerminalTearDown);
  if (c.cursorShaped) {
    if (c.usersCursorShape >= 0)
      writeCursorShape(fd, c.usersCursorShape);
    else
      writeAll(fd, kCursorShapeReset);
  }
  c.modifyOtherKeys = 0;
  c.kittyKeyboard = 0;
}

// XTWINOPS: push and pop the window and icon titles. A terminal without a title stack
// ignores both, and keeps the last title set.
constexpr std::string_view kTitleSave = "\x1b[22;0t";
constexpr std::string_view kTitleRestore = "\x1b[23;0t";

// Async-signal-safe, as giveBack.
void restoreTitle(SignalContext& c) {
  if (!c.titleSaved) return;
  writeAll(c.out, kTitleRestore);
  c.titleSaved = 0;
}

// OSC 2 with the text's control characters left out, so that none can end it early.
std::string titleSequence(std::string_view title) {
  std::string out = "\x1b]2;";
  for (const char ch : title) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7F) out += ch;
  }
  return out + '\a';
}

// Async-signal-safe: prebuilt strings and tcsetattr. Input still unread (mouse reports in
// flight) is discarded with TCSAFLUSH so that the shell never sees it. The handlers that call
// it block every signal handled here, so that a second one cannot cut it short; the flag is
// cleared only once the terminal is back.
void giveBack() {
  SignalContext& c = signalContext;
  if (!c.active) return;
  restoreTitle(c);
  writeTearDown(c.out);
  tcsetattr(c.in, TCSAFLUSH, &c.saved);
  c.active = 0;
}

void note(char what) {
  const int saved = errno;
  if (signalContext.pipeWrite >= 0) (void)!::write(signalContext.pipeWrite, &what, 1);
  signalContext.noted = 1;
  errno = saved;
}

// The handler runs once (SA_RESETHAND); with the signal unblocked, raising it again ends the
// process as the signal would have.
void onFatalSignal(int sig) {
  giveBack();
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, sig);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags, const sigset_t& mask);

// Ends the process at once as `sig` would have, the terminal given back first.
void endNow(int sig) {
  giveBack();
  sigset_t none;
  sigemptyset(&none);
  install(sig, SIG_DFL, 0, none);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, sig);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  raise(sig);
}

// The first signal sent to end mme asks it to end: it keeps what it must and leaves as by
// any other end, the terminal given back, and then raises the signal again (the owner reads
// it with takeSignals). A second one, or the program still there after the grace, ends it
// at once as the first would have.
void onEndingSignal(int sig) {
  SignalContext& c = signalContext;
  if (c.endSignal != 0) {
    endNow(c.endSignal);
    return;
  }
  c.endSignal = sig;
  alarm(kEndGraceSeconds);
  note(kNoteEnd);
}

// The whole job stops, as the terminal's own Ctrl+Z would stop it, so that the shell sees it
// stopped and `fg` continues it. A job that no shell controls (an orphaned process group)
// the system does not stop: it goes on at once, and takes the terminal over again.
void onStop(int) {
  const int saved = errno;
  giveBack();
  signal(SIGTSTP, SIG_DFL);
  kill(0, SIGTSTP);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);  // stopped here until continued
  sigprocmask(SIG_BLOCK, &own, nullptr);
  install(SIGTSTP, onStop, SA_RESTART, signalContext.handled);
  note(kNoteContinued);
  errno = saved;
}

void onContinue(int) {
  note(kNoteContinued);
}
void onResize(int) {
  note(kNoteResized);
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachFatalSignal([&](int sig) { sigaddset(&set, sig); });
  for (int sig : kOtherSignals) sigaddset(&set, sig);
  return set;
}

void install(int sig, void (*handler)(int), int flags, const sigset_t& mask) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_mask = mask;
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void installHandlers() {
  const sigset_t all = handledSignals();
  signalContext.handled = all;
  sigset_t none;
  sigemptyset(&none);
  const sigset_t ending = endingSignals();
  forEachFatalSignal([&](int sig) {
    if (sigismember(&ending, sig))
      install(sig, onEndingSignal, SA_RESTART, all);
    else
      install(sig, onFatalSignal, SA_RESETHAND, all);
  });
  install(SIGTSTP, onStop, SA_RESTART, all);
  install(SIGCONT, onContinue, SA_RESTART, none);
  install(SIGWINCH, onResize, SA_RESTART, none);
}

void removeHandlers() {
  forEachFatalSignal([](int sig) { signal(sig, SIG_DFL); });
  for (int sig : kOtherSignals) signal(sig, SIG_DFL);
}

termios rawMode(termios t) {
  t.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | INPCK);
  t.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
  t.c_cc[VMIN] = 0;  // reads never wait; poll() does the waiting
  t.c_cc[VTIME] = 0;
  return t;
}

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

void raiseEndingSignal() {
  const int sig = signalContext.endSignal;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, sig);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  raise(sig);
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

Terminal::Terminal(int inFd, int outFd) : in_(inFd), out_(outFd) {
  SignalContext& c = signalContext;
  c.in = in_;
  c.out = out_;
  tcgetattr(in_, &c.saved);
  c.noted = 0;
  c.endSignal = 0;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    c.pipeRead = fds[0];
    c.pipeWrite = fds[1];
  }
  if (!c.atExitRegistered) {
    std::atexit(giveBack);
    c.atExitRegistered = true;
  }
  installHandlers();
  enter();
}

Terminal::~Terminal() {
  SignalContext& c = signalContext;
  if (c.active) {
    restoreTitle(c);
    // Let the replies and mouse reports already on their way arrive before the terminal
    // goes back to the shell: ask for the device attributes and read up to their answer.
    writeTearDown(out_);
    writeAll(out_, "\x1b[c");
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDrainMilliseconds);
    std::string input;
    bool answered = false;
    while (!answered && millisecondsLeft(deadline) > 0) {
      waitForTerminal(millisecondsLeft(deadline));
      if (!readAvailable(input)) break;
      for (const InputEvent& e : decodeInput(input, false).events)
        answered = answered || e.kind == InputEvent::Kind::DeviceAttributes;
    }
    tcsetattr(in_, TCSAFLUSH, &c.saved);
    c.active = 0;
  }
  c.cursorShaped = 0;
  c.usersCursorShape = -1;
  removeHandlers();
  if (c.pipeRead >= 0) close(c.pipeRead);
  if (c.pipeWrite >= 0) close(c.pipeWrite);
  c.pipeRead = c.pipeWrite = -1;
}

void Terminal::enter() {
  const termios raw = rawMode(signalContext.saved);
  tcsetattr(in_, TCSANOW, &raw);
  signalContext.active = 1;
  writeAll(out_, kTerminalSetUp);
}

void Terminal::resume() {
  enter();
  if (!title_.empty()) {  // the stop gave the user's title back
    std::string title;
    title.swap(title_);
    setTitle(title);
  }
}

void Terminal::setTitle(std::string_view title) {
  if (title == title_) return;
  if (!signalContext.titleSaved) {
    writeAll(out_, kTitleSave);
    signalContext.titleSaved = 1;
  }
  writeAll(out_, titleSequence(title));
  title_ = title;
}

void Terminal::write(std::string_view bytes) {
  writeAll(out_, bytes);
}

bool Terminal::readAvailable(std::string& into, size_t limit) {
  char buffer[4096];
  for (size_t taken = 0; taken < limit;) {
    const ssize_t n = ::read(in_, buffer, std::min(sizeof buffer, limit - taken));
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      taken += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < sizeof buffer) return true;
      continue;
    }
    if (n == 0) return !gone_;
    if (errno == EINTR || errno == EAGAIN) return true;
    return false;
  }
  return true;
}

void Terminal::waitForInput(int timeoutMs) {
  waitFor(timeoutMs, true);
}

// Only the terminal: a signal note left unread would end every wait at once.
void Terminal::waitForTerminal(int timeoutMs) {
  waitFor(timeoutMs, false);
}

void Terminal::waitFor(int timeoutMs, bool withSignals) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {signalContext.pipeRead, POLLIN, 0}};
  if (::poll(fds, withSignals ? 2 : 1, timeoutMs) <= 0) return;
  // A hung-up terminal reads as empty for ever: remember it is gone.
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) gone_ = true;
}

void Terminal::noteCursorShaped() {
  signalContext.cursorShaped = 1;
}

void Terminal::noteUsersCursorShape(int shape) {
  signalContext.usersCursorShape = shape;
}

void Terminal::kittyKeyboardAccepted() {
  signalContext.kittyKeyboard = 1;
  writeAll(out_, kKittyKeyboardOn);
}

InputDialect Terminal::inputDialect() const {
  return {.kittyKeyboard = signalContext.kittyKeyboard != 0, .x10Mouse = false};
}

// Marked before it is sent: a signal in between resets what was never set, which is harmless.
void Terminal::queriesAnswered() {
  SignalContext& c = signalContext;
  if (!c.active || c.kittyKeyboard || c.modifyOtherKeys) return;
  c.modifyOtherKeys = 1;
  writeAll(out_, kModifyOtherKeysOn);
}

void Terminal::stop() {
  raise(SIGTSTP);
}

// The pipe is read only when a handler has written to it: most looks at the input find no
// signal, and need no system call to know it. The flag goes down before the pipe is read, so
// that a note written meanwhile is read now or the next time.
Terminal::Signals Terminal::takeSignals() {
  Signals s;
  if (!signalContext.noted) return s;
  signalContext.noted = 0;
  char notes[64];
  ssize_t n;
  while (signalContext.pipeRead >= 0 &&
         (n = ::read(signalContext.pipeRead, notes, sizeof notes)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      if (notes[i] == kNoteResized) s.resized = true;
      if (notes[i] == kNoteContinued) s.continued = true;
      if (notes[i] == kNoteEnd) s.ended = signalContext.endSignal;
    }
  return s;
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0 && ioctl(in_, TIOCGWINSZ, &ws) != 0) return {};
  if (ws.ws_col == 0 || ws.ws_row == 0) return {};
  return {ws.ws_col, ws.ws_row};
}

}  // namespace term
