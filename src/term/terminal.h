// The user's terminal while mme runs on it: raw input, the alternate screen with mouse
// reporting, and every way out giving the terminal back as it was (the destructor, exit,
// a fatal signal, a stop). Signals reach the owner through a self-pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "term/decoder.h"

namespace term {

struct TerminalSize {
  int cols = 80, rows = 25;
};

class Terminal {
 public:
  // Takes the terminal on `inFd` / `outFd` over. Only one Terminal at a time.
  Terminal(int inFd, int outFd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void write(std::string_view bytes);
  // Appends what the terminal has sent, up to `limit` bytes, without waiting; false once
  // the terminal is gone.
  bool readAvailable(std::string& into, size_t limit = SIZE_MAX);
  // Sleeps until the terminal has input, a signal comes, or `timeoutMs` passes (-1: no limit).
  void waitForInput(int timeoutMs);

  struct Signals {
    bool resized = false;
    bool continued = false;  // after a stop: the terminal was given back meanwhile
    // A signal sent to end mme (SIGTERM, SIGHUP, ...): mme is to end as if its input ended,
    // and raise it again once the terminal is given back. 0 when none came.
    int ended = 0;
  };
  // What the signal handlers noted since the last call.
  Signals takeSignals();
  // Takes the terminal over again after a stop.
  void resume();
  // The cursor's shape has been set: giving the terminal back resets it.
  void noteCursorShaped();
  // The shape the terminal said its cursor has: the one that giving it back restores.
  void noteUsersCursorShape(int shape);
  // The terminal has the kitty keyboard protocol: it is switched on, and modifyOtherKeys,
  // which kitty takes for an error, is never asked for.
  void kittyKeyboardAccepted();
  // What the terminal was asked for, as the decoder needs to know it: SGR mouse reports
  // only, and the kitty protocol once it was switched on.
  InputDialect inputDialect() const;
  // The terminal has answered the set-up's queries: without the kitty protocol, xterm's
  // modifyOtherKeys is asked for.
  void queriesAnswered();
  // Stops mme as a shell's job: the terminal is given back until it continues.
  void stop();
  // Names the terminal's window (OSC 2) when `title` differs from the name it has; the
  // user's own title is saved first (XTWINOPS 22) and comes back with the terminal.
  void setTitle(std::string_view title);
  TerminalSize size() const;

 private:
  void enter();
  void waitForTerminal(int timeoutMs);
  void waitFor(int timeoutMs, bool withSignals);

  int in_, out_;
  bool gone_ = false;  // the terminal hung up
  std::string title_;  // the window's name while mme has the terminal; empty: the user's
};

// Once the Terminal is gone: when a signal sent to end mme came while it had the terminal,
// raises it again, which ends the process as that signal does. Returns otherwise.
void raiseEndingSignal();

// Writes all of `bytes` to `fd`, retrying after a signal; stops at the first failure.
void writeAll(int fd, std::string_view bytes);

// The bytes that set the terminal up and give it back, in the order they are written.
extern const std::string_view kTerminalSetUp;
extern const std::string_view kTerminalTearDown;
// Follows the tear-down once the cursor's shape was set, when the terminal did not say what
// its shape was.
inline constexpr std::string_view kCursorShapeReset = "\x1b[0 q";
// modifyOtherKeys on, and back as the user configured it (before the tear-down).
inline constexpr std::string_view kModifyOtherKeysOn = "\x1b[>4;2m";
inline constexpr std::string_view kModifyOtherKeysReset = "\x1b[>4m";
// Switches the kitty keyboard protocol on, once the terminal has said it has it.
inline constexpr std::string_view kKittyKeyboardOn = "\x1b[>1u";

}  // namespace term
