/*
 * Reads and writes whole files for the tool's commands and reports each failure on standard error.
 * A path is first tried as a file inside a disk image and handed on if it is one; an output is
 * next tried as an open stream, and only then treated as an ordinary file. Ordinary files are
 * written beside their target and then committed over it. Standard output is flushed and closed in
 * one place, which also runs at exit, so setUpHostFiles must be called at the start.
 */
#include "tools/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "hostfs/replacement.h"
#include "hostfs/stream_names.h"
#include "hostfs/write_all.h"
#include "model/visible_text.h"
#include "tools/image_paths.h"

namespace mmetool {

namespace {

void report(const std::string& path, const std::string& problem) {
  std::cerr << "mmetool: " << mme::visibleText(path) << ": " << problem << "\n";
}

std::string systemReason(int error) {
  return std::strerror(error);
}

// At exit: standard output written and closed, or the exit status becomes 1.
void closeStandardOutputAtExit() {
  // exit must not be called again from an exit handler, so the status is set with _exit. That
  // skips later flushing, which is why finishStandardOutput flushes standard error itself.
  if (!finishStandardOutput()) ::_exit(1);
}

}  // namespace

bool finishStandardOutput() {
  std::cout.flush();
  bool written = !std::cout.fail();
  // The flush stands before `&&` so that it runs even when std::cout has already failed.
  written = std::fflush(stdout) == 0 && written;
  written = !std::ferror(stdout) && written;
  // Kept before close can overwrite it; a failing close puts its own error here.
  int error = errno;
  // EBADF means the descriptor is closed already, as after an earlier call, and is no failure. Any
  // other error may be a write that failed late.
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

// Refuses a target that is there but may not be replaced; true when it may be (or is not
// there).
bool replaceable(const std::string& path) {
  switch (hostfs::lookAtTarget(path)) {
    case hostfs::Target::Absent:
    case hostfs::Target::Replaceable:
      return true;
    case hostfs::Target::Unreachable:
      // errno is still the one lookAtTarget left, so nothing may be called between the two.
      report(path, "cannot write (" + systemReason(errno) + ")");
      return false;
    case hostfs::Target::NotRegular:
      report(path, "cannot write (not a regular file)");
      return false;
    case hostfs::Target::ReadOnly:
      report(path, "cannot write (read-only)");
      return false;
  }
  return false;
}

// The name a message gives an output: "standard output" for "-", the path as typed else.
std::string outputName(const std::string& path) {
  return path == "-" ? "standard output" : path;
}

// Writes to one of the process's open streams ("-" is standard output).
bool writeStream(const std::string& path, int fd, const void* bytes, size_t count) {
  // The bytes go straight to the descriptor, past the stream buffers. Text printed earlier must
  // leave those buffers first, or it would come out after the bytes.
  std::cout.flush();
  std::cerr.flush();
  if (hostfs::writeAll(fd, bytes, count)) return true;
  report(outputName(path), "cannot write (" + systemReason(errno) + ")");
  return false;
}

// The descriptor an output names when it is an open stream: "-", /dev/stdout and the like.
std::optional<int> outputStream(const std::string& path) {
  if (path == "-") return STDOUT_FILENO;
  return hostfs::streamDescriptor(path);
}

}  // namespace

// By default SIGXFSZ kills the process; once ignored, the write returns EFBIG and is reported like
// other errors.
void setUpHostFiles() {
  ::signal(SIGXFSZ, SIG_IGN);
  std::atexit(closeStandardOutputAtExit);
}

std::optional<std::vector<uint8_t>> readHostFile(const std::string& path, size_t limit,
                                                 const char* cannotOpen) {
  if (const auto inImage = imagePath(path)) return readImageFile(path, *inImage, limit, cannotOpen);
  auto cannotRead = [&](int error) {
    report(path,
           cannotOpen ? std::string(cannotOpen) : "cannot open (" + systemReason(error) + ")");
    return std::nullopt;
  };
  // Both helpers return nullopt, so a failing step can report and leave in one statement.
  auto tooLarge = [&] {
    report(path, "too large (over " + std::to_string(limit) + " bytes, more than any valid file)");
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cannotRead(errno);
  struct stat st {};
  // A directory can be opened for reading and would fail only at the read, so it is turned away
  // here. If fstat fails, `st` is still zero and does not pass for a directory, so errno is used.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return cannotRead(error);
  }
  // Refuses a large regular file without reading it. The size says nothing useful for pipes and
  // devices, so the loop below checks again, which also catches a file that grows meanwhile.
  if (S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > limit) {
    ::close(fd);
    return tooLarge();
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before any data came; it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return cannotRead(error);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Checked after each chunk, so even an endless stream stops within one chunk of passing the
    // limit.
    if (bytes.size() > limit) {
      ::close(fd);
      return tooLarge();
    }
  }
  ::close(fd);
  return bytes;
}

bool writeHostFile(const std::string& path, const void* bytes, size_t count) {
  if (const auto inImage = imagePath(path)) return writeImageFile(path, *inImage, bytes, count);
  if (const std::optional<int> stream = outputStream(path))
    return writeStream(path, *stream, bytes, count);
  if (!replaceable(path)) return false;
  // The new file is made beside the target because a rename cannot cross file systems.
  auto file = hostfs::createBeside(path, ".mmetool-", ".tmp");
  if (!file) {
    report(path, "cannot write (" + systemReason(errno) + ")");
    return false;
  }
  if (!hostfs::writeAll(file->fd, bytes, count)) {
    // Saved first, since discarding the file may change errno before the message is made.
    const int error = errno;
    hostfs::discardNewFile(*file);
    report(path, "cannot write (" + systemReason(error) + ")");
    return false;
  }
  if (hostfs::commitNewFile(*file, path)) return true;
  report(path, "cannot write (" + systemReason(errno) + ")");
  return false;
}

bool sameHostFile(const std::string& input, const std::string& output) {
  const auto inImage = imagePath(input), outImage = imagePath(output);
  // Image paths are compared only with each other; if just one side is an image path, the answer
  // is false.
  if (inImage || outImage) return inImage && outImage && sameImageFile(*inImage, *outImage);
  struct stat in {
  }, out{};
  // An input that cannot be found has nothing to be overwritten.
  if (::stat(input.c_str(), &in) != 0) return false;
  const std::optional<int> stream = outputStream(output);
  // Asking the open stream itself finds the case where the shell redirected standard output onto
  // the input file. An output that does not exist yet makes stat fail, and the answer is false.
  const int found = stream ? ::fstat(*stream, &out) : ::stat(output.c_str(), &out);
  return found == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace mmetool
