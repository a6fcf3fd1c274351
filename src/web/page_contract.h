// What the program and the page's script agree on across the seam, as JSON the page reads
// at start: the numbers of the event kinds, the bits of the mouse buttons and of the key
// modifiers, the rule of a DOS file name, and the largest file the program reads (an upload
// beyond it is refused at once). The page takes them from here and checks that they name
// everything it sends, so that neither side keeps a copy that could drift.
#pragma once

#include <cstdint>
#include <string>

namespace web {

std::string pageContract(uint32_t largestFile);

// `text` as a JSON string, for what the program tells the page (no control characters).
std::string jsonString(const std::string& text);

}  // namespace web
