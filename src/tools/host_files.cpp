#include "tools/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "model/visible_text.h"

namespace mmetool {

namespace fs = std::filesystem;

namespace {

void report(const std::string& path, const std::string& problem) {
  std::cerr << "mmetool: " << mme::visibleText(path) << ": " << problem << "\n";
}

std::string systemReason(int error) {
  return std::strerror(error);
}

// At exit: standard output written and closed, or the exit status becomes 1.
void closeStandardOutputAtExit() {
  if (!finishStandardOutput()) ::_exit(1);
}

}  // namespace

bool finishStandardOutput() {
  std::cout.flush();
  bool written = !std::cout.fail();
  written = std::fflush(stdout) == 0 && written;
  written = !std::ferror(stdout) && written;
  int error = errno;
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
    written = false;
    error = errno;
  }
  if (written) return true;
  report("standard output", "cannot write (" + systemReason(error) + ")");
  std::cerr.flush();
  // Told once: the check at exit finds nothing more to say.
  std::cout.clear();
  std::clearerr(stdout);
  return false;
}

namespace {

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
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

// A host name beside `target` that no entry has, for the file that is to replace it: a
// short fixed name with a counter, so that a target name near the system's limit still has
// one. Nothing, with errno set, when none can be had.
std::optional<fs::path> freshPathBeside(const fs::path& target) {
  for (int n = 0; n < 1000; ++n) {
    std::string name = ".mmetool-";
    name += std::to_string(n);
    name += ".tmp";
    const fs::path candidate = target.parent_path() / name;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (errno == ENOENT) return candidate;
    return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

// Refuses a target that is there but may not be replaced; true when it may be (or is not
// there). `old` then holds what it is, `exists` whether it is there.
bool replaceable(const std::string& path, struct stat& old, bool& exists) {
  exists = ::stat(path.c_str(), &old) == 0;
  if (!exists) {
    if (errno == ENOENT) return true;
    report(path, "cannot write (" + systemReason(errno) + ")");
    return false;
  }
  if (!S_ISREG(old.st_mode)) {
    report(path, "cannot write (not a regular file)");
    return false;
  }
  if ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    report(path, "cannot write (read-only)");
    return false;
  }
  return true;
}

// The file whose owner and mode a replacement takes: the entry itself, never the target of a
// link, and for root never another user's file (root's replacement is then its own, 0666
// less the umask). False when there is none.
bool replacedModel(const std::string& path, struct stat& model) {
  if (::lstat(path.c_str(), &model) != 0 || !S_ISREG(model.st_mode)) return false;
  return ::geteuid() != 0 || model.st_uid == 0;
}

// A new file beside `target`, created exclusively and never through a link; -1 when none
// can be made.
int createBeside(const fs::path& target, fs::path& created, bool replacing) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto path = freshPathBeside(target);
    if (!path) return -1;
    const int fd = ::open(path->c_str(), kFlags, replacing ? 0600 : 0666);
    if (fd >= 0) {
      created = *path;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

void setUpHostFiles() {
  ::signal(SIGXFSZ, SIG_IGN);
  std::atexit(closeStandardOutputAtExit);
}

std::optional<std::vector<uint8_t>> readHostFile(const std::string& path, size_t limit,
                                                 const char* cannotOpen) {
  auto cannotRead = [&](int error) {
    report(path,
           cannotOpen ? std::string(cannotOpen) : "cannot open (" + systemReason(error) + ")");
    return std::nullopt;
  };
  auto tooLarge = [&] {
    report(path, "too large (over " + std::to_string(limit) + " bytes, more than any valid file)");
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cannotRead(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return cannotRead(error);
  }
  if (S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > limit) {
    ::close(fd);
    return tooLarge();
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return cannotRead(error);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > limit) {
      ::close(fd);
      return tooLarge();
    }
  }
  ::close(fd);
  return bytes;
}

bool writeHostFile(const std::string& path, const void* bytes, size_t count) {
  if (path == "-") {
    std::cout.flush();
    if (writeAll(STDOUT_FILENO, bytes, count)) return true;
    report("standard output", "cannot write (" + systemReason(errno) + ")");
    return false;
  }
  struct stat old {};
  bool exists = false;
  if (!replaceable(path, old, exists)) return false;
  struct stat model {};
  const bool modelled = exists && replacedModel(path, model);
  fs::path temporary;
  const int fd = createBeside(path, temporary, modelled);
  if (fd < 0) {
    report(path, "cannot write (" + systemReason(errno) + ")");
    return false;
  }
  if (modelled) {
    if (::fchown(fd, model.st_uid, model.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
    ::fchmod(fd, model.st_mode & 07777);
  }
  const bool written = writeAll(fd, bytes, count);
  int error = errno;
  const bool closed = ::close(fd) == 0;
  if (written && !closed) error = errno;
  if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written && closed) error = errno;
  ::unlink(temporary.c_str());
  report(path, "cannot write (" + systemReason(error) + ")");
  return false;
}

bool sameHostFile(const std::string& input, const std::string& output) {
  struct stat in {
  }, out{};
  if (::stat(input.c_str(), &in) != 0) return false;
  const int found = output == "-" ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.c_str(), &out);
  return found == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace mmetool
