// Which file a host path names, so that only that file is ever removed.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

namespace hostfs {

struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
};

inline FileIdentity identityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

inline bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry `path` only while it still is the file `id` names. False when it was
// not removed.
bool removeIfSame(const std::filesystem::path& path, FileIdentity id);

}  // namespace hostfs
