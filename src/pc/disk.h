// DOS disk services on host directories: drives A: to Z:, each mapped to a directory or not.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pc {

constexpr int kDriveCount = 26;
constexpr int kDtaSize = 43;
constexpr int kDtaNameOffset = 30;

// Whether `name` is a file name DOS would take: a base of 1-8 and an extension of 0-3
// characters DOS allows, no path, no second '.'.
bool isValidDosName(const std::string& name);
// Whether a DOS search pattern (such as *.TMT) matches a valid DOS name, case-insensitively.
bool dosPatternMatches(const std::string& pattern, const std::string& name);

class Disk {
 public:
  Disk();  // C: mapped to the working directory and current
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  void mapDrive(int drive, std::filesystem::path directory);
  void unmapDrive(int drive);
  bool mapped(int drive) const;
  std::optional<std::filesystem::path> directory(int drive) const;

  // INT 21h 19h / 0Eh: -1 when the drive is not mapped (and stays unselected).
  int currentDrive() const { return current_; }
  int selectDrive(int drive);

  // INT 21h 4Eh / 4Fh on the current drive, filling `area` (at least 43 bytes).
  // Attribute 0 finds ordinary files only. 0 when found, -1 otherwise.
  int findFirst(uint8_t* area, const char* pattern, int attributes);
  int findNext();

  // Files in the current drive's directory, by DOS name. Handles are >= 5; -1 on failure.
  int create(const char* name);  // an existing file of that name is emptied
  int open(const char* name);    // for reading
  int read(int handle, void* buffer, int count);
  int write(int handle, const void* buffer, int count);
  int close(int handle);
  int rename(const char* from, const char* to);
  int remove(const char* name);
  bool exists(const char* name) const;

  // Fault injection for tests: a create fails after `skip` more have succeeded; writes
  // fail once `bytes` more bytes have been written (a full disk).
  void failNextCreate(int skip = 0) { createsBeforeFailure_ = skip + 1; }
  void failWritesAfter(long bytes) { writeBudget_ = bytes; }
  // A rename fails after `skip` more have succeeded.
  void failNextRename(int skip = 0) { renamesBeforeFailure_ = skip + 1; }

 private:
  struct OpenFile {
    int fd;
  };
  // The host path of DOS name `name` in the current drive's directory, reusing an existing
  // host name that matches it case-insensitively. Empty when the name is invalid.
  std::optional<std::filesystem::path> hostPath(const std::string& name) const;

  std::array<std::optional<std::filesystem::path>, kDriveCount> drives_;
  int current_ = 2;
  std::map<int, OpenFile> files_;
  int nextHandle_ = 5;

  uint8_t* searchArea_ = nullptr;
  struct Found {
    std::string name;  // the DOS name, upper case
    uint32_t size;
  };
  std::vector<Found> searchResults_;
  size_t searchNext_ = 0;

  int createsBeforeFailure_ = 0;
  int renamesBeforeFailure_ = 0;
  std::optional<long> writeBudget_;
};

}  // namespace pc
