// The key names as the menu source writes them: the recorder's names in UTF-8, Shift also
// as '+'.
#pragma once

#include <optional>
#include <string_view>

#include "model/document.h"

namespace mme::source {

// The key a name stands for, or none.
std::optional<KeyCode> keyCodeNamed(std::string_view name);

}  // namespace mme::source
