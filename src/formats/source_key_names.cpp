#include "formats/source_key_names.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/cp437.h"
#include "model/key_names.h"

namespace mme::source {

namespace {

using NameTable = std::vector<std::pair<std::string, KeyCode>>;

// Sorted by name, for a binary search.
NameTable namesByText() {
  NameTable names;
  for (int code = -255; code <= 127; ++code)
    if (const char* name = keyName(static_cast<KeyCode>(code))) {
      names.emplace_back(cp437ToUtf8(name), static_cast<KeyCode>(code));
      if (name[0] == '\x18') names.emplace_back('+' + std::string(name + 1), names.back().second);
    }
  // A name given twice stands for the higher code.
  std::sort(names.begin(), names.end());
  NameTable unique;
  for (size_t i = 0; i < names.size(); ++i)
    if (i + 1 == names.size() || names[i + 1].first != names[i].first)
      unique.push_back(std::move(names[i]));
  return unique;
}

}  // namespace

std::optional<KeyCode> keyCodeNamed(std::string_view name) {
  // Made once, on the first look-up, and never changed.
  static const NameTable names = namesByText();
  const auto it = std::lower_bound(names.begin(), names.end(), name,
                                   [](const std::pair<std::string, KeyCode>& entry,
                                      std::string_view n) { return entry.first < n; });
  if (it == names.end() || it->first != name) return std::nullopt;
  return it->second;
}

}  // namespace mme::source
