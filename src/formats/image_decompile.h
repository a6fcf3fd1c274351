// A compiled image turned back into the menu text file it was compiled from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formats/image_reader.h"

namespace mme {

// The menu text file whose compiled image is `image`, byte for byte. The image keeps no macro
// titles: the first four take the reserved titles, the others "Macro N" (N the macro's
// number). A fault, with the offset, for an image that does not parse or that the editor
// would not write again byte for byte.
std::optional<ImageFault> decompileImage(std::span<const uint8_t> image, std::string& menuText);

// The title whose centred text line of a box `width` wide is `line` (width + 4 cells): the
// shortest one, or when `fullWidth` the one of exactly `width` characters. None when the
// line cannot come from a title.
std::optional<std::string> titleFromBoxLine(const std::string& line, int width, bool fullWidth);

}  // namespace mme
