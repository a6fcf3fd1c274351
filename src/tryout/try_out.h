// The try-out: a small program of the virtual PC, beside the editor, that plays a compiled
// menu image as we read what it asks the mouse driver to do: buttons and motion act by the
// current mouse state, pop-ups stand where the image puts them, and what would be sent to
// the program underneath is shown and logged.
#pragma once

#include <functional>
#include <string>

#include "formats/image_reader.h"
#include "pc/machine.h"

namespace tryout {

struct TryOutConfig {
  std::string fileName;  // as the status row names it
  // Takes one line (UTF-8, no newline) for each event; may be empty.
  std::function<void(const std::string&)> log;
  // Called once a round's lines are all given (the log is written a round at a time): false
  // when the log can no longer be written, which ends the try-out. May be empty.
  std::function<bool()> endOfRound;
};

// Plays `image` on the machine until the user leaves with Esc, q or Ctrl+C, or the log fails.
// What motion fires in one round is sent and logged once with its count ("[RGT] x 40"), so
// that a flood of motion costs a line a round. PowerOff from the host passes through.
void runTryOut(pc::Machine& machine, const mme::ImageContents& image, const TryOutConfig& config);

}  // namespace tryout
