// The host of the virtual PC on a Linux terminal: it hands the terminal's keys and mouse to
// the machine, shows the machine's frames, and sleeps while nothing happens.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/host_input.h"
#include "pc/machine.h"
#include "term/decoder.h"
#include "term/file_journal.h"
#include "term/frame_writer.h"
#include "term/signal_shield.h"
#include "term/small_terminal_notice.h"
#include "term/terminal.h"

namespace term {

// How long an Esc waits for the rest of a sequence, or an Alt prefix for its key.
constexpr std::chrono::milliseconds kEscTimeout{25};
// How long a first Ctrl+C waits for the second that ends mme.
constexpr std::chrono::milliseconds kEndConfirmTime{3000};

class TerminalHost : public pc::Host, private pc::PausingHost {
 public:
  // `mayAskForSize`: the terminal takes a request for its size, which a too-small one offers.
  TerminalHost(int inFd, int outFd, ColourMode colours, bool mayAskForSize = false);

  void pump(pc::Machine& machine, bool wait) override;
  void bell(pc::Machine& machine) override;
  // Ended early by a key, which the machine gets, or a button press, which it never gets.
  void pause(pc::Machine& machine, int milliseconds) override;
  bool mousePresent() const override { return true; }
  void windowTitle(pc::Machine&, std::string_view title) override { terminal_.setTitle(title); }
  // Onto the terminal, as the console showed it.
  void standardOutput(pc::Machine&, std::string_view bytes) override { terminal_.write(bytes); }
  pc::SaveShield* saveShield() override { return &shield_; }
  pc::WorkJournal* workJournal() override { return journal_; }
  // The editor's journal, whose waiting writes the host's waits see to; none for the try-out.
  void keepWorkIn(FileJournal* journal) { journal_ = journal; }

  // The user ended mme with Ctrl+C twice.
  bool endRequested() const { return endRequested_; }

 private:
  // Reads and decodes what the terminal sent; true when the machine got any of it. Without
  // `read`, only what is already here: signals, held keys, a pending Esc's timeout.
  bool takeInput(pc::Machine& machine, bool read = true);
  void deliver(pc::Machine& machine, const InputEvent& e);
  // True when the host took the event for itself: the machine does not get it.
  bool takenByHost(pc::Machine& machine, const InputEvent& e);
  void continueAfterStop(pc::Machine& machine);
  // The terminal has a new size, or was given back and taken again: all is drawn anew.
  void resized(pc::Machine& machine);
  // What a pause needs.
  int64_t clockMilliseconds() override;
  void present(pc::Machine& machine) override;
  void waitForInput(pc::Machine& machine, int milliseconds) override;
  int escTimeoutLeft() const;
  int endNoticeLeft() const;
  // How long a wait for input may last before the host has something to do (-1: no limit).
  int wakeTimeout() const;

  void askToEnd();
  void takeEndNoticeAway();

  // A key read while the machine is hidden: the one that asks for a size that fits.
  void keyWhileTooSmall(int key);
  void takeAnswer(const InputEvent& e);

  Terminal terminal_;
  SignalShield shield_;
  ColourMode colours_;
  bool mayAskForSize_;
  std::string pending_;             // the start of a sequence still arriving
  std::vector<InputEvent> events_;  // the last read's, kept so that decoding finds room
  bool discarding_ = false;         // amid an overlong sequence, skipping its rest
  std::optional<std::chrono::steady_clock::time_point> escSince_;
  std::optional<pc::Frame> shown_;  // what the terminal shows; none when it must be redrawn
  FrameWriter writer_{colours_};
  bool noticeShown_ = false;
  bool tooSmall_ = false;  // the small-terminal notice hides the machine
  pc::HostInput input_;    // keys and mouse as the terminal last reported them
  std::optional<std::chrono::steady_clock::time_point> endAskedAt_;
  bool endRequested_ = false;
  FileJournal* journal_ = nullptr;
};

}  // namespace term
