// The try-out's log: checked and created before the terminal is taken, written a round of
// the try-out at a time, and capped so that a flood cannot fill the disk.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// The last line of a log that reached its cap of `cap` bytes; the try-out goes on.
std::string capLine(uint64_t cap);

class TryLog {
 public:
  static constexpr uint64_t kDefaultCap = uint64_t{64} << 20;

  explicit TryLog(uint64_t cap = kDefaultCap) : cap_(cap) {}
  ~TryLog();
  TryLog(const TryLog&) = delete;
  TryLog& operator=(const TryLog&) = delete;

  // Takes `path` for the log of the try-out of `imagePath`. A file is replaced as mmetool
  // replaces its outputs (a new file renamed into place, the entry's own mode kept, synced
  // to the disk when the log is closed); one that
  // is the image, is not a regular file or is read-only is refused. /dev/stderr, /dev/fd/N
  // and the like are the open stream, written as it is, unless it is a terminal. False, with
  // the message (after "mme: "), when refused.
  bool open(const std::string& path, const std::string& imagePath, std::string& error);

  bool isOpen() const { return fd_ >= 0; }
  // Keeps a line for the next flush; nothing once the log failed or reached its cap.
  void add(const std::string& line);
  // Writes what was kept; false once any write of the log has failed.
  bool flush();
  // Flushes and closes; false when anything of the log was not written.
  bool close();
  // What failed: "PATH: cannot write (REASON)".
  const std::string& failure() const { return failure_; }

 private:
  void fail(int error);

  uint64_t cap_;
  int fd_ = -1;
  bool regular_ = false;  // a file this log put in place, not an open stream
  std::string path_;
  std::string pending_;
  uint64_t taken_ = 0;  // bytes kept so far, written or pending
  bool capped_ = false;
  std::string failure_;
};

}  // namespace term
