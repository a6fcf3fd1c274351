// What kind of menu file some bytes plainly are, for the message when a command is given
// the wrong kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mmetool {

enum class MenuFileKind { MenuText, MenuImage, MenuSource };

// The message for `path` given to a command that reads files of kind `wants`, or none when
// the bytes do not plainly show another kind.
std::optional<std::string> wrongKindMessage(const std::string& path, std::span<const uint8_t> bytes,
                                            MenuFileKind wants);

}  // namespace mmetool
