// The host of the virtual PC on a Linux terminal: it hands the terminal's keys and mouse to
// the machine, shows the machine's frames, and sleeps while nothing happens.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "term/decoder.h"
#include "term/frame_writer.h"
#include "term/terminal.h"

namespace term {

// How long an Esc waits for the rest of a sequence, or an Alt prefix for its key.
constexpr std::chrono::milliseconds kEscTimeout{25};

// The one line shown while the terminal is smaller than the PC's screen.
std::string smallTerminalNotice(TerminalSize size);

class TerminalHost : public pc::Host {
 public:
  TerminalHost(int inFd, int outFd, ColourMode colours);

  void pump(pc::Machine& machine, bool wait) override;
  void bell(pc::Machine& machine) override;
  void pause(pc::Machine& machine, int milliseconds) override;
  bool mousePresent() const override { return true; }

 private:
  // Reads and decodes what the terminal sent; true when the machine got any of it.
  bool takeInput(pc::Machine& machine);
  bool deliver(pc::Machine& machine, const std::vector<InputEvent>& events, bool& keysDropped);
  void moveDevice(pc::Machine& machine, int col, int row);
  void releaseHeldButtons(pc::Machine& machine);
  // True when it released buttons the machine saw held.
  bool handleSignals(pc::Machine& machine);
  void present(pc::Machine& machine);
  int escTimeoutLeft() const;

  Terminal terminal_;
  ColourMode colours_;
  std::string pending_;      // the start of a sequence still arriving
  bool discarding_ = false;  // amid an overlong sequence, skipping its rest
  std::optional<std::chrono::steady_clock::time_point> escSince_;
  std::optional<pc::Frame> shown_;  // what the terminal shows; none when it must be redrawn
  bool noticeShown_ = false;
  int deviceCol_ = -1, deviceRow_ = -1;  // where the terminal last reported the mouse
  unsigned heldButtons_ = 0;
  pc::KeyHold heldKeys_;  // what a paste brings faster than the keyboard takes it
};

}  // namespace term
