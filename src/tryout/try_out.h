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
};

// Plays `image` on the machine until the user leaves with Esc, q or Ctrl+C. PowerOff from
// the host passes through.
void runTryOut(pc::Machine& machine, const mme::ImageContents& image, const TryOutConfig& config);

}  // namespace tryout
