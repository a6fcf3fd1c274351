/*
 * Refuses with EEXIST when lstat finds an entry at the target, and renames only when lstat fails
 * with ENOENT.
 */
#include "pc/rename_after_look.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace pc {

bool renameAfterLook(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace pc
