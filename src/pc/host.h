// What the virtual PC needs from whoever presents it: a terminal, or a test script.
#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

namespace pc {

class Machine;
class SaveShield;
class WorkJournal;

// Thrown out of the machine when its host has no more input to give (a script used up,
// a terminal closed or told to stop): the program running on the machine is over.
struct PowerOff : std::runtime_error {
  PowerOff() : std::runtime_error("power off") {}
};

class Host {
 public:
  virtual ~Host() = default;

  // Hands any pending input to the machine (keyboard.type, mouse.hostMove, mouse.hostButton).
  // With `wait`, presents the frame and, when nothing is pending, blocks until input arrives.
  // May throw PowerOff.
  virtual void pump(Machine& machine, bool wait) = 0;

  // The console's BEL.
  virtual void bell(Machine&) {}

  // A pause of about `milliseconds` with the screen as it stands shown to the user.
  virtual void pause(Machine&, int /*milliseconds*/) {}

  // What a program writes to its standard output (the console, under DOS). The machine
  // writes nothing itself: a host that has somewhere to put it says so.
  virtual void standardOutput(Machine&, std::string_view /*bytes*/) {}

  // Whether a mouse driver is installed on this machine.
  virtual bool mousePresent() const { return true; }

  // The title of the window the machine is shown in (UTF-8), as the program running on it
  // would have it named; not part of the PC's screen. A host without a window ignores it.
  virtual void windowTitle(Machine&, std::string_view /*title*/) {}

  // What keeps a save's commit whole against whatever would end the program; none where
  // nothing can (the machine's disk takes it when the machine is made).
  virtual SaveShield* saveShield() { return nullptr; }

  // Where the program's unsaved work is kept between runs; none where nothing keeps it.
  virtual WorkJournal* workJournal() { return nullptr; }
};

// A host with nothing to say: no input ever. A program that waits for input on it is powered
// off at once. It has a mouse unless told otherwise, and keeps no standard output unless it is
// given somewhere to put it (mme without a terminal: the message that the mouse is missing).
class NullHost : public Host {
 public:
  void pump(Machine&, bool wait) override {
    if (wait) throw PowerOff();
  }
  bool mousePresent() const override { return mouse; }
  void standardOutput(Machine&, std::string_view bytes) override {
    if (output) output(bytes);
  }

  bool mouse = true;
  std::function<void(std::string_view)> output;
};

}  // namespace pc
