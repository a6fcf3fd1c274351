// DOS disk services on host directories: drives A: to Z:, each mapped to a directory or not.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fat/block_device.h"
#include "fat/directory.h"
#include "hostfs/file_identity.h"

namespace pc {

class ImageDrive;

constexpr int kDriveCount = 26;
constexpr int kDtaSize = 43;
constexpr int kDtaNameOffset = 30;

// A DOS file name (fat/directory.h keeps the rule, for the images' entries as well).
constexpr size_t kDosBaseLength = fat::kDosBaseLength;
constexpr size_t kDosExtensionLength = fat::kDosExtensionLength;
constexpr const char* kDosNamePunctuation = fat::kDosNamePunctuation;
using fat::isValidDosName;
// Whether a DOS search pattern (such as *.TMT) matches a valid DOS name, case-insensitively.
bool dosPatternMatches(const std::string& pattern, const std::string& name);

// One step of a commit, as the commit hook sees it once it is done: the host names in the
// drive's directory it touched.
struct CommitStep {
  enum class Kind { SyncFile, Rename, SyncDirectory, Remove, ImageWrite };
  Kind kind;
  std::string name;  // the file synced, renamed or removed; the directory, an image write: empty
  std::string to;    // a rename's new name
};

// Where one file of a commit stands after a commit failed and its rollback could not put
// everything back: the file under its DOS name holds the old file (as before), the new one,
// or nothing, and an old file not back in its place waits under `oldKeptAs`.
struct FileAfterFailedCommit {
  enum class Holds { AsBefore, New, Nothing };
  std::string dosName;  // upper case
  Holds holds = Holds::AsBefore;
  bool hadOld = false;    // a file stood under the name before the commit
  std::string oldKeptAs;  // host name beside it; empty when the old file is back or there was none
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

// A file a save cut short left beside the drive's files, by its host name, with its first
// bytes, enough to tell what kind of file it is.
struct SaveLeftover {
  static constexpr size_t kHeadSize = 64;
  std::string name;
  std::vector<uint8_t> head;
};

// The device names DOS keeps for itself, whatever the extension: a file of such a name could
// not be reached on the PC, so a host never gives one to the drives.
inline constexpr const char* kDosDeviceNames[] = {"CON",  "AUX",  "NUL",  "PRN",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

// How a host directory's names spell DOS names. Without one, a host name's bytes are the DOS
// name's; a host that names its files in UTF-8 (the browser's file system) spells each
// character of code page 437 as its own character.
struct HostNameSpelling {
  // The DOS name (any case) that a host name spells; nothing when it spells none.
  std::function<std::optional<std::string>(const std::string& hostName)> toDos;
  // The host name for a DOS name.
  std::function<std::string(const std::string& dosName)> toHost;
};

class Disk {
 public:
  Disk();  // C: mapped to the working directory and current
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  void mapDrive(int drive, std::filesystem::path directory);
  // A drive on the FAT volume of a disk image (see fat::locateVolume for `partition`): its
  // root directory's files. False, with why, when the image holds no volume; true with a
  // message when the drive is read-only (the image may not be written, or is damaged).
  bool mapImage(int drive, std::unique_ptr<fat::BlockDevice> device, int partition,
                std::string& message);
  // How the host directories of every drive spell DOS names; their bytes by default.
  void spellHostNamesWith(HostNameSpelling spelling) { spelling_ = std::move(spelling); }
  void unmapDrive(int drive);
  bool mapped(int drive) const;
  // The host directory of a drive; none for a drive on an image.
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
  // another user's file (root's file is its own, 0666 less the umask). The commit survives a
  // power cut: each new file's data is synced before its first rename, and the directory
  // before an old file is removed. The handles are gone afterwards either way. 0, or -1.
  int commitReplacements(std::span<const int> handles);
  // After a commit that failed: each of its files, when the rollback could not put every old
  // file back (a disk that failed halfway); empty when everything stands as it was.
  const std::vector<FileAfterFailedCommit>& unrestoredCommit() const { return unrestored_; }
  // What saves cut short (killed, or a power cut) left in the current drive's directory: old
  // files moved aside (.old) and new files never put in place (.tmp), the old ones first,
  // each kind in the order of its number.
  std::vector<SaveLeftover> leftoversOfCutSaves() const;
  // Closes a replacement and removes its temporary file.
  void discardReplacement(int handle);
  // Asked once a commit's replacements stand in place: false puts the old files back and
  // fails the commit, as where what was written cannot be kept (a browser's storage full).
  // On an image, the keeper itself puts back the sectors the commit wrote.
  void keepCommitsWith(std::function<bool()> keep) { keepCommit_ = std::move(keep); }

  // Why the last createReplacement or commitReplacements that failed did, where DOS has no
  // words for it (an image in use, damaged, full); empty when there is nothing to tell.
  const std::string& failureReason() const { return failureReason_; }

  // The shield held while replacements exist; none by default.
  void setSaveShield(SaveShield* shield) { shield_ = shield; }

  // Fault injection for tests: a createReplacement fails after `skip` more have succeeded; writes
  // fail once `bytes` more bytes have been written (a full disk).
  void failNextCreate(int skip = 0) { createsBeforeFailure_ = skip + 1; }
  void failWritesAfter(int64_t bytes) { writeBudget_ = bytes; }
  // `count` renames of commitReplacements (its rollback's included) fail after `skip` more
  // have succeeded: a large count is a disk that turns read-only.
  void failNextRename(int skip = 0, int count = 1) {
    renamesBeforeFailure_ = skip + 1;
    renameFailures_ = count;
  }
  // A sync of commitReplacements (a file's or the directory's) fails after `skip` more have
  // succeeded.
  void failNextSync(int skip = 0) { syncsBeforeFailure_ = skip + 1; }
  // Called after each step of commitReplacements, between the steps of the commit; on an
  // image, after each of its writes (ImageWrite).
  void onCommitStep(std::function<void(const CommitStep&)> hook) { commitHook_ = std::move(hook); }

 private:
  struct Replacement {
    std::filesystem::path temporary;  // the file this disk created
    hostfs::FileIdentity identity;    // so that only that file is ever removed
    std::filesystem::path target;     // the host file it replaces, or the name it gets
    std::string dosName;              // upper case
  };
  // A file of an image drive, whole in memory: read from the image at open, or a
  // replacement's bytes until they are committed.
  struct MemoryFile {
    int drive = 0;
    std::string name;  // the DOS name, upper case
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool replacement = false;
  };
  struct OpenFile {
    int fd = -1;  // a replacement's stays open until its commit, to be synced there
    bool closed = false;
    std::optional<Replacement> replacement;
    std::optional<MemoryFile> memory;
    bool isReplacement() const { return replacement || (memory && memory->replacement); }
  };
  struct CommitFile;
  // The host path DOS name `name` finds in the current drive's directory; the upper-case
  // name there when it finds nothing. Empty when the name is invalid.
  std::optional<std::filesystem::path> hostPath(const std::string& name) const;
  bool createAllowed();
  bool renameAllowed();
  bool syncAllowed();
  int addFile(OpenFile file);
  int openReplacement(const char* name);
  int putInPlace(std::span<const int> handles);
  ImageDrive* image(int drive) const;
  int openOnImage(ImageDrive& drive, const std::string& name);
  int createOnImage(ImageDrive& drive, const std::string& name);
  int commitOnImage(std::span<const int> handles);
  bool moveIntoPlace(std::vector<CommitFile>& files);
  void rollBack(std::vector<CommitFile>& files);
  static std::vector<std::filesystem::path> directoriesOf(const std::vector<CommitFile>& files);
  bool renameStep(const std::filesystem::path& from, const std::filesystem::path& to);
  bool syncFileStep(const CommitFile& file);
  bool syncDirectoryStep(const std::filesystem::path& directory);
  void removeStep(const std::filesystem::path& path, hostfs::FileIdentity id);
  void reportStep(CommitStep::Kind kind, const std::filesystem::path& name,
                  const std::filesystem::path& to = {});
  // The shield is held before a replacement is created and given back once none is left.
  void holdShield();
  void releaseShieldWhenDone();

  std::array<std::optional<std::filesystem::path>, kDriveCount> drives_;
  std::array<std::shared_ptr<ImageDrive>, kDriveCount> images_;
  HostNameSpelling spelling_;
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
  int renameFailures_ = 0;
  int syncsBeforeFailure_ = 0;
  std::vector<FileAfterFailedCommit> unrestored_;
  std::optional<int64_t> writeBudget_;
  std::function<bool()> keepCommit_;
  std::function<void(const CommitStep&)> commitHook_;
  std::string failureReason_;
};

}  // namespace pc
