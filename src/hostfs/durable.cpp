#include "hostfs/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace hostfs {

// The browser's files live in memory and are kept by the page, which a sync cannot reach.
#ifdef __EMSCRIPTEN__
bool syncFile(int) {
  return true;
}

bool syncDirectory(const std::filesystem::path&) {
  return true;
}
#else
namespace {

// What a descriptor or a file system answers when it has no such thing as a sync.
bool nothingToSync(int error) {
  return error == EINVAL || error == EROFS || error == ENOTSUP;
}

}  // namespace

bool syncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return nothingToSync(errno);
  }
  return true;
}

bool syncDirectory(const std::filesystem::path& directory) {
  const char* path = directory.empty() ? "." : directory.c_str();
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder this user may write but not read (a drop box) cannot be opened to be synced.
  if (fd < 0) return errno == EACCES;
  const bool synced = syncFile(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}
#endif

}  // namespace hostfs
