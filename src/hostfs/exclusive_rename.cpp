/*
 * Moves a file to a new name only if that name is free, in one exclusive step where the system
 * offers it, else by link and unlink or by looking first.
 */
#include "hostfs/exclusive_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace hostfs {

bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifndef RENAME_NOREPLACE
  return renameAfterLook(from, to);
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Other errors, such as EEXIST, are final and must not reach the fallback.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is exclusive as well.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  // Taking the new link back may change errno, so the first error is kept.
  const int error = errno;
  ::unlink(to.c_str());
  errno = error;
  return false;
#endif
}

bool renameAfterLook(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace hostfs
