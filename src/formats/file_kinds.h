// What kind of menu file some bytes plainly are, for the message when a reader is given the
// wrong kind.
#pragma once

#include <cstdint>
#include <span>

namespace mme {

// A well-formed compiled image.
bool looksLikeImage(std::span<const uint8_t> bytes);
// Starts as a menu text file does: four numbers, then the first slot's X.
bool looksLikeMenuText(std::span<const uint8_t> bytes);

}  // namespace mme
