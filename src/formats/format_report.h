// How the menu data formats report: a failure message for the user, and the plain
// progress note of a read. The editor shows both in status zone 1 (a failure with
// beepPause); mmetool prints failures on standard error.
#pragma once

namespace mme {

inline constexpr const char* kImageTooLarge = "MENU DATA TOO LARGE (>4K), CANNOT SAVE";
inline constexpr const char* kImageOver64K = "MENU DATA TOO LARGE (>64K), CANNOT SAVE";
inline constexpr const char* kTextOpenForWrite = "File Open Error (~.TMT)";
inline constexpr const char* kTextCannotOpen = "Disk I/O Error ( Cannot Open ~.TMT File )";
inline constexpr const char* kTextFileError = "Disk I/O Error - File (~.TMT) Error";
// A text file larger than any the editor writes (kMaxTextFileSize), refused before it is read.
inline constexpr const char* kTextTooLarge = "Disk I/O Error - File (~.TMT) Too Large";
inline constexpr const char* kDiskIo = "Disk I/O";

class FormatReporter {
 public:
  virtual void fail(const char* message) = 0;
  virtual void note(const char* /*message*/) {}

 protected:
  ~FormatReporter() = default;
};

// Where written bytes go: an open file, or memory. write reports whether all bytes
// were stored.
class ByteSink {
 public:
  virtual bool write(const void* bytes, int count) = 0;
  virtual bool close() { return true; }

 protected:
  ~ByteSink() = default;
};

}  // namespace mme
