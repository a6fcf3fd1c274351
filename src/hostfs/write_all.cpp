/*
 * Moves past the bytes each write took, so that a short write goes on with the rest.
 */
#include "hostfs/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace hostfs {

bool writeAll(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  // A count of zero makes no call and succeeds.
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace hostfs
