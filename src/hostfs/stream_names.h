// The names of the process's own open streams, which a program writes as they are instead of
// replacing a file there.
#pragma once

#include <optional>
#include <string>

namespace hostfs {

// The descriptor `path` names when it is /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N; nothing for any other path.
std::optional<int> streamDescriptor(const std::string& path);

}  // namespace hostfs
