/*
 * Matches the path as text alone, without asking the system, so a number comes back whether or not
 * that descriptor is open.
 */
#include "hostfs/stream_names.h"

#include <string_view>

namespace hostfs {

std::optional<int> streamDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = path.substr(prefix.size());
    // At most four digits keep std::stoi in range: /dev/fd/12 gives 12, /dev/fd/12345 nothing.
    if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(digits);
  }
  return std::nullopt;
}

}  // namespace hostfs
