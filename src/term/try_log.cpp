/*
 * Keeps a log on one descriptor, which is either a duplicate of an open stream or a new file put
 * in place of the path. After open, add gathers lines in pending_, flush writes them out, and
 * close flushes, syncs a file of its own and gives the descriptor up. The first error stays in
 * failure_; from then on add drops its lines and flush and close report false.
 */
#include "term/try_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "hostfs/durable.h"
#include "hostfs/file_identity.h"
#include "hostfs/replacement.h"
#include "hostfs/stream_names.h"
#include "hostfs/write_all.h"

namespace term {

namespace {

// What is kept before it is written anyway, within a round.
constexpr size_t kFlushAt = size_t{64} * 1024;

std::string cannotWrite(const std::string& path, const std::string& reason) {
  return path + ": cannot write (" + reason + ")";
}

// A new empty log put in place of `path` at once, so that a script can read it while the
// try-out runs; -1 with errno set when it cannot be.
int replaceWithNewLog(const std::string& path) {
  auto log = hostfs::createBeside(path, ".mmetry-", ".tmp");
  if (!log) return -1;
  if (hostfs::placeOpenFile(*log, path)) return log->fd;
  // Closing may change errno, which the caller turns into its message.
  const int error = errno;
  ::close(log->fd);
  errno = error;
  return -1;
}

}  // namespace

std::string capLine(uint64_t cap) {
  // A cap of 67108864 is a whole number of MiB and reads "64 MiB"; 1500000 is not and reads
  // "1500000 bytes".
  const std::string size = cap % (uint64_t{1} << 20) == 0 ? std::to_string(cap >> 20) + " MiB"
                                                          : std::to_string(cap) + " bytes";
  return "(the log stops here, at its limit of " + size + "; the try-out went on)";
}

// Closes without flushing: lines still pending are lost unless close() ran first.
TryLog::~TryLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool TryLog::open(const std::string& path, const std::string& imagePath, std::string& error) {
  path_ = path;
  struct stat image {};
  const bool haveImage = ::stat(imagePath.c_str(), &image) == 0;
  if (const std::optional<int> stream = hostfs::streamDescriptor(path)) {
    struct stat st {};
    if (::fstat(*stream, &st) != 0) {
      error = cannotWrite(path, std::strerror(errno));
      return false;
    }
    if (::isatty(*stream)) {
      error = cannotWrite(path, "it is a terminal, where the try-out draws");
      return false;
    }
    // Compared by file identity, so a stream redirected onto the image is caught although its name
    // differs.
    if (haveImage && hostfs::sameFile(st, image)) {
      error = path + ": --try-log would write over the image it tries";
      return false;
    }
    // The log gets a descriptor of its own, so closing it leaves the caller's stream open. It is
    // numbered 3 or higher, clear of the standard streams, and is not passed on to executed
    // programs.
    fd_ = ::fcntl(*stream, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) error = cannotWrite(path, std::strerror(errno));
    return fd_ >= 0;
  }
  struct stat st {};
  // stat follows links, so a link to the image is refused too. A path that does not exist yet
  // cannot be the image and goes on to the checks below.
  if (haveImage && ::stat(path.c_str(), &st) == 0 && hostfs::sameFile(st, image)) {
    error = path + ": --try-log would write over the image it tries";
    return false;
  }
  switch (hostfs::lookAtTarget(path)) {
    case hostfs::Target::Unreachable:
      error = cannotWrite(path, std::strerror(errno));
      return false;
    case hostfs::Target::NotRegular:
      error = cannotWrite(path, "not a regular file");
      return false;
    case hostfs::Target::ReadOnly:
      error = cannotWrite(path, "read-only");
      return false;
    case hostfs::Target::Absent:
    case hostfs::Target::Replaceable:
      break;
  }
  fd_ = replaceWithNewLog(path);
  if (fd_ < 0) error = cannotWrite(path, std::strerror(errno));
  // Set for a file put in place here but not for a stream; close() syncs only when it is set.
  regular_ = fd_ >= 0;
  return fd_ >= 0;
}

void TryLog::add(const std::string& line) {
  if (fd_ < 0 || capped_ || !failure_.empty()) return;
  // The newline counts too: with a cap of 10, two lines of 4 characters fit exactly and the third
  // brings the closing line instead. That closing line is written beyond the cap.
  if (taken_ + line.size() + 1 > cap_) {
    capped_ = true;
    pending_ += capLine(cap_);
  } else {
    pending_ += line;
  }
  pending_ += '\n';
  taken_ += line.size() + 1;
  // The result can be ignored here, since a failure stays in failure_ for the next flush or close.
  if (pending_.size() >= kFlushAt) flush();
}

bool TryLog::flush() {
  if (!failure_.empty()) return false;
  if (!hostfs::writeAll(fd_, pending_.data(), pending_.size())) {
    fail(errno);
    return false;
  }
  pending_.clear();
  return true;
}

bool TryLog::close() {
  // A repeated close does nothing and gives the same verdict again.
  if (fd_ < 0) return failure_.empty();
  bool flushed = flush();
  // A log file of its own is on the disk when the try-out ends; a stream is the reader's.
  if (flushed && regular_ && !hostfs::syncFile(fd_)) {
    fail(errno);
    flushed = false;
  }
  const int rc = ::close(fd_);
  fd_ = -1;
  // Closing can report a write error that came late, so its result counts as well.
  if (flushed && rc != 0) fail(errno);
  return failure_.empty();
}

void TryLog::fail(int error) {
  // Later errors do not replace the first one. What was pending is dropped, as part of it may
  // already have been written.
  if (failure_.empty()) failure_ = cannotWrite(path_, std::strerror(error));
  pending_.clear();
}

}  // namespace term
