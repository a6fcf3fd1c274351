// What a terminal too small for the PC's screen shows in its place: its size, how to go on
// and how to leave, wrapped to whatever width it has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/terminal.h"

namespace term {

// Shown over the bottom row after a first Ctrl+C (and below the small-terminal notice).
inline constexpr std::string_view kEndNotice =
    "Press Ctrl+C again to end mme; changes since the last save are lost";

// The key that asks the terminal for a size that fits, where it takes such a request.
inline constexpr char kAskForSizeKey = 'R';

// The notice's lines, no longer than the terminal is wide and no more than it has rows; the
// terminal's size is always among the first. `endAsked`: a first Ctrl+C came; `offerResize`:
// the terminal takes a request for its size.
std::vector<std::string> smallTerminalLines(TerminalSize size, bool endAsked, bool offerResize);

// The bytes that show the notice on a cleared screen.
std::string smallTerminalNotice(TerminalSize size, bool endAsked, bool offerResize);

// XTWINOPS 8: asks for 80 x 25 or more, keeping a side that is large enough already.
std::string sizeRequest(TerminalSize size);

}  // namespace term
