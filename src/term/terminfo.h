// How many colours a terminal has, from its compiled terminfo entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace term {

// The max_colors number of a compiled terminfo entry: -1 when the entry has none; nothing
// when the bytes are no terminfo entry.
std::optional<int> terminfoColours(std::string_view entry);

// The colours of terminal type `term`, looked up where ncurses keeps its database; nothing
// when no entry is found.
std::optional<int> lookUpTerminalColours(const std::string& term);

}  // namespace term
