/*
 * Looks at the entry itself, never through a link, and unlinks it only when device and inode both
 * match.
 */
#include "hostfs/file_identity.h"

#include <unistd.h>

namespace hostfs {

bool removeIfSame(const std::filesystem::path& path, FileIdentity id) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_dev != id.dev || st.st_ino != id.ino) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace hostfs
