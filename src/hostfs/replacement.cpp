#include "hostfs/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "hostfs/durable.h"

namespace hostfs {

namespace fs = std::filesystem;

namespace {

// The file whose owner and mode a replacement takes: the entry itself, never the target of a
// link, and for root never another user's file.
bool replacedModel(const fs::path& path, struct stat& model) {
  if (::lstat(path.c_str(), &model) != 0 || !S_ISREG(model.st_mode)) return false;
  return ::geteuid() != 0 || model.st_uid == 0;
}

// Gives a new file the permission bits, owner and group of the file it replaces, as far as
// this user may.
void takeOwnershipAndMode(int fd, const struct stat& model) {
  if (::fchown(fd, model.st_uid, model.st_gid) != 0)
    (void)!::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
  ::fchmod(fd, model.st_mode & 07777);
}

// Keeps errno across the clean-up after a failure.
void failWith(NewFile& file, int error, bool close) {
  if (close && file.fd >= 0) {
    ::close(file.fd);
    file.fd = -1;
  }
  removeIfSame(file.path, file.identity);
  errno = error;
}

}  // namespace

Target lookAtTarget(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? Target::Absent : Target::Unreachable;
  if (!S_ISREG(st.st_mode)) return Target::NotRegular;
  // Root may write anything, but not a file marked read-only.
  if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return Target::ReadOnly;
  return Target::Replaceable;
}

std::optional<fs::path> freshNameBeside(const fs::path& directory, std::string_view prefix,
                                        std::string_view suffix) {
  constexpr int kCandidates = 1000;
  for (int n = 0; n < kCandidates; ++n) {
    std::string name(prefix);
    name += std::to_string(n);
    name += suffix;
    fs::path candidate = directory / name;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (errno == ENOENT) return candidate;
    return std::nullopt;  // the directory itself cannot be looked into
  }
  errno = EEXIST;
  return std::nullopt;
}

std::optional<NewFile> createBeside(const fs::path& target, std::string_view prefix,
                                    std::string_view suffix) {
  struct stat model {};
  const bool modelled = replacedModel(target, model);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // A name taken between the look and the create is passed over for the next.
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto path = freshNameBeside(target.parent_path(), prefix, suffix);
    if (!path) return std::nullopt;
    const int fd = ::open(path->c_str(), kFlags, modelled ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(path->c_str());
      errno = error;
      return std::nullopt;
    }
    if (modelled) takeOwnershipAndMode(fd, model);
    return NewFile{fd, std::move(*path), identityOf(st)};
  }
  errno = EEXIST;
  return std::nullopt;
}

namespace {

bool place(NewFile& file, const fs::path& target, bool closeFirst) {
  if (!syncFile(file.fd)) {
    failWith(file, errno, closeFirst);
    return false;
  }
  if (closeFirst) {
    const int rc = ::close(file.fd);
    file.fd = -1;
    if (rc != 0) {
      failWith(file, errno, false);
      return false;
    }
  }
  if (std::rename(file.path.c_str(), target.c_str()) != 0) {
    failWith(file, errno, closeFirst);
    return false;
  }
  // In place now: a failure from here on is the directory's, with the new file standing.
  return syncDirectory(target.parent_path());
}

}  // namespace

bool placeOpenFile(NewFile& file, const fs::path& target) {
  return place(file, target, false);
}

bool commitNewFile(NewFile& file, const fs::path& target) {
  return place(file, target, true);
}

void discardNewFile(NewFile& file) {
  failWith(file, errno, true);
}

}  // namespace hostfs
