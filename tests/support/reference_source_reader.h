// The menu source reader in its first, plainest form: every line decoded into Unicode
// characters, tokens as copies, key names in a std::map, titles resolved through a
// std::multimap. Kept only as the oracle the real reader's documents and errors are
// compared with.
#pragma once

#include <optional>
#include <string_view>

#include "formats/menu_source.h"
#include "model/document.h"

namespace mmetest {

std::optional<mme::SourceError> referenceReadMenuSource(std::string_view source,
                                                        mme::MenuData& doc);

}  // namespace mmetest
