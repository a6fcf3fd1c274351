// A whole buffer written to a descriptor, however many calls the system takes for it.
#pragma once

#include <cstddef>

namespace hostfs {

// Writes all of `bytes`, again after an interrupted call; false with errno set (EIO for a
// write that took nothing) when it cannot.
bool writeAll(int fd, const void* bytes, size_t count);

}  // namespace hostfs
