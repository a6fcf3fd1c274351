// DOS disk services on host directories: drives A: to Z:, each mapped to a directory or not.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pc {

constexpr int kDriveCount = 26;
constexpr int kDtaSize = 43;
constexpr int kDtaNameOffset = 30;

// A DOS file name: a base of 1-8 characters, then a '.' and an extension of 0-3; each
// character a letter, a digit, a byte from 0x80 or one of these.
constexpr size_t kDosBaseLength = 8;
constexpr size_t kDosExtensionLength = 3;
constexpr const char* kDosNamePunctuation = "!#$%&'()-@^_`{}~";

// Whether `name` is a file name DOS would take: a base of 1-8 and an extension of 0-3
// characters DOS allows, no path, no second '.'.
bool isValidDosName(const std::string& name);
// Whether a DOS search pattern (such as *.TMT) matches a valid DOS name, case-insensitively.
bool dosPatternMatches(const std::string& pattern, const std::string& name);

// Which file a host path names, so that only that file is ever removed.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
};

// What a host gives the disk so that nothing ends the program halfway through a save: held
// from the creation of a save's first replacement until the last is committed or discarded,
// so that an ending signal lands only once the files are in place, or back as they were. A
// host without signals (a test script, a browser) gives none.
class SaveShield {
 public:
  virtual ~SaveShield() = default;
  virtual void hold() = 0;
  virtual void release() = 0;
};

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
  // A DOS name finds one host file: among host names that differ from it only in case, a
  // regular file before anything else, then one of this user's own, then the first in byte
  // order. A host file that may
  // not be written (or has no write bit at all) is read-only, as the PC's attribute.
  // Files are written only as replacements (below), never in place.
  int open(const char* name);  // for reading; regular files only
  int read(int handle, void* buffer, int count);
  int write(int handle, const void* buffer, int count);
  int close(int handle);

  // A file that is to replace the file DOS name `name` finds (or to become it): written
  // under a fresh temporary host name beside it, which no DOS name finds, and put in place by
  // commitReplacements. -1 when the name is invalid, finds something other than a regular
  // file or a read-only one, or the temporary file cannot be created.
  int createReplacement(const char* name);
  // Puts closed replacements in place, all of them or none (the old files then stand as they
  // were). A replaced file keeps its host name, permission bits and, where allowed, its
  // owner and group; a link passes on nothing of its target, and root takes nothing from
  // another user's file (root's file is its own, 0666 less the umask). The handles are gone
  // afterwards either way. 0, or -1.
  int commitReplacements(std::span<const int> handles);
  // Closes a replacement and removes its temporary file.
  void discardReplacement(int handle);
  // Asked once a commit's replacements stand in place: false puts the old files back and
  // fails the commit, as where what was written cannot be kept (a browser's storage full).
  void keepCommitsWith(std::function<bool()> keep) { keepCommit_ = std::move(keep); }

  // The shield held while replacements exist; none by default.
  void setSaveShield(SaveShield* shield) { shield_ = shield; }

  // Fault injection for tests: a createReplacement fails after `skip` more have succeeded; writes
  // fail once `bytes` more bytes have been written (a full disk).
  void failNextCreate(int skip = 0) { createsBeforeFailure_ = skip + 1; }
  void failWritesAfter(int64_t bytes) { writeBudget_ = bytes; }
  // A rename of commitReplacements fails after `skip` more have succeeded.
  void failNextRename(int skip = 0) { renamesBeforeFailure_ = skip + 1; }
  // Called after each rename of commitReplacements, between the steps of the commit.
  void onCommitStep(std::function<void()> hook) { commitHook_ = std::move(hook); }

 private:
  struct Replacement {
    std::filesystem::path temporary;  // the file this disk created
    FileIdentity identity;            // so that only that file is ever removed
    std::filesystem::path target;     // the host file it replaces, or the name it gets
  };
  struct OpenFile {
    int fd = -1;  // -1 once a replacement is closed
    std::optional<Replacement> replacement;
  };
  // The host path DOS name `name` finds in the current drive's directory; the upper-case
  // name there when it finds nothing. Empty when the name is invalid.
  std::optional<std::filesystem::path> hostPath(const std::string& name) const;
  bool createAllowed();
  bool renameAllowed();
  int addFile(OpenFile file);
  int openReplacement(const char* name);
  int putInPlace(std::span<const int> handles);
  bool renameStep(const std::filesystem::path& from, const std::filesystem::path& to);
  // The shield is held before a replacement is created and given back once none is left.
  void holdShield();
  void releaseShieldWhenDone();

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

  SaveShield* shield_ = nullptr;
  bool shieldHeld_ = false;

  int createsBeforeFailure_ = 0;
  int renamesBeforeFailure_ = 0;
  std::optional<int64_t> writeBudget_;
  std::function<bool()> keepCommit_;
  std::function<void()> commitHook_;
};

}  // namespace pc
