#include "term/try_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "model/visible_text.h"

namespace term {

namespace {

namespace fs = std::filesystem;

// What is kept before it is written anyway, within a round.
constexpr size_t kFlushAt = size_t{64} * 1024;

std::string cannotWrite(const std::string& path, const std::string& reason) {
  return mme::visibleText(path) + ": cannot write (" + reason + ")";
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor a path names when it is one of the process's open streams (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N); nothing for any other path.
std::optional<int> streamOf(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string p = prefix;
    if (path.size() <= p.size() || path.compare(0, p.size(), p) != 0) continue;
    const std::string digits = path.substr(p.size());
    if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(digits);
  }
  return std::nullopt;
}

// A host name beside `target` that no entry has: short, whatever the target's length.
std::optional<fs::path> freshPathBeside(const fs::path& target) {
  for (int n = 0; n < 1000; ++n) {
    std::string name = ".mmetry-";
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

// The entry whose owner and mode the new log takes: the entry itself, never a link's target,
// and for root never another user's file.
bool replacedModel(const std::string& path, struct stat& model) {
  if (::lstat(path.c_str(), &model) != 0 || !S_ISREG(model.st_mode)) return false;
  return ::geteuid() != 0 || model.st_uid == 0;
}

// A new empty file put in place of `path`; -1 with errno set when it cannot be.
int replaceWithNewFile(const std::string& path, bool exists) {
  struct stat model {};
  const bool modelled = exists && replacedModel(path, model);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto temporary = freshPathBeside(path);
    if (!temporary) return -1;
    const int fd = ::open(temporary->c_str(), kFlags, modelled ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (modelled) {
      if (::fchown(fd, model.st_uid, model.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
      ::fchmod(fd, model.st_mode & 07777);
    }
    if (::rename(temporary->c_str(), path.c_str()) == 0) return fd;
    const int error = errno;
    ::close(fd);
    ::unlink(temporary->c_str());
    errno = error;
    return -1;
  }
  return -1;
}

}  // namespace

std::string capLine(uint64_t cap) {
  const std::string size = cap % (uint64_t{1} << 20) == 0 ? std::to_string(cap >> 20) + " MiB"
                                                          : std::to_string(cap) + " bytes";
  return "(the log stops here, at its limit of " + size + "; the try-out went on)";
}

TryLog::~TryLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool TryLog::open(const std::string& path, const std::string& imagePath, std::string& error) {
  path_ = path;
  struct stat image {};
  const bool haveImage = ::stat(imagePath.c_str(), &image) == 0;
  if (const std::optional<int> stream = streamOf(path)) {
    struct stat st {};
    if (::fstat(*stream, &st) != 0) {
      error = cannotWrite(path, std::strerror(errno));
      return false;
    }
    if (::isatty(*stream)) {
      error = cannotWrite(path, "it is a terminal, where the try-out draws");
      return false;
    }
    if (haveImage && sameFile(st, image)) {
      error = mme::visibleText(path) + ": --try-log would write over the image it tries";
      return false;
    }
    fd_ = ::fcntl(*stream, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) error = cannotWrite(path, std::strerror(errno));
    return fd_ >= 0;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error = cannotWrite(path, std::strerror(errno));
    return false;
  }
  if (exists && haveImage && sameFile(st, image)) {
    error = mme::visibleText(path) + ": --try-log would write over the image it tries";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = cannotWrite(path, "not a regular file");
    return false;
  }
  if (exists &&
      ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)) {
    error = cannotWrite(path, "read-only");
    return false;
  }
  fd_ = replaceWithNewFile(path, exists);
  if (fd_ < 0) error = cannotWrite(path, std::strerror(errno));
  return fd_ >= 0;
}

void TryLog::add(const std::string& line) {
  if (fd_ < 0 || capped_ || !failure_.empty()) return;
  if (taken_ + line.size() + 1 > cap_) {
    capped_ = true;
    pending_ += capLine(cap_);
  } else {
    pending_ += line;
  }
  pending_ += '\n';
  taken_ += line.size() + 1;
  if (pending_.size() >= kFlushAt) flush();
}

bool TryLog::flush() {
  if (!failure_.empty()) return false;
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n == 0 ? EIO : errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  return true;
}

bool TryLog::close() {
  if (fd_ < 0) return failure_.empty();
  const bool flushed = flush();
  const int rc = ::close(fd_);
  fd_ = -1;
  if (flushed && rc != 0) fail(errno);
  return failure_.empty();
}

void TryLog::fail(int error) {
  if (failure_.empty()) failure_ = cannotWrite(path_, std::strerror(error));
  pending_.clear();
}

}  // namespace term
