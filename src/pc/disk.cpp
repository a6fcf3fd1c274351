#include "pc/disk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "pc/rename_after_look.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool dosNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if (std::isalnum(c)) return true;
  return c != '\0' && std::strchr(kDosNamePunctuation, c) != nullptr;
}

// A name in the 11-character form of a directory entry: base padded to 8, extension to 3.
std::string fcbForm(const std::string& name, bool pattern) {
  std::string base = name, ext;
  if (const auto dot = name.find('.'); dot != std::string::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  auto field = [pattern](const std::string& part, size_t width) {
    std::string out;
    for (char c : part) {
      if (out.size() == width) break;
      if (pattern && c == '*') {
        out.append(width - out.size(), '?');
        break;
      }
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out.append(width - out.size(), ' ');
    return out;
  };
  return field(base, 8) + field(ext, 3);
}

}  // namespace

bool isValidDosName(const std::string& name) {
  const auto dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > kDosBaseLength || ext.size() > kDosExtensionLength)
    return false;
  if (ext.find('.') != std::string::npos) return false;
  auto valid = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return dosNameChar(c); });
  };
  return valid(base) && valid(ext);
}

bool dosPatternMatches(const std::string& pattern, const std::string& name) {
  if (!isValidDosName(name)) return false;
  const std::string p = fcbForm(pattern, true), n = fcbForm(name, false);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

namespace {

// What a DOS name finds among the host names that are it in some case.
struct HostEntry {
  std::string name;
  bool regular = false;  // a regular file, or a link to one
  bool own = false;      // the entry itself belongs to this user
  uint32_t size = 0;
};

// Of case twins in a shared directory, the user's own file is the one meant, not one that
// another user put beside it.
bool preferred(const HostEntry& a, const HostEntry& b) {
  if (a.regular != b.regular) return a.regular;
  if (a.own != b.own) return a.own;
  return a.name < b.name;
}

// Every valid DOS name in `dir`, upper case, with the host entry it finds.
std::map<std::string, HostEntry> dosDirectory(const fs::path& dir) {
  std::map<std::string, HostEntry> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    HostEntry e{entry.path().filename().string()};
    if (!isValidDosName(e.name)) continue;
    std::error_code typeError, sizeError;
    e.regular = entry.is_regular_file(typeError);
    struct stat st {};
    e.own = ::lstat(entry.path().c_str(), &st) == 0 && st.st_uid == ::geteuid();
    if (e.regular) {
      const auto size = entry.file_size(sizeError);
      // The search area holds 32 bits: a larger file shows the largest size, not a wrapped one.
      e.size = sizeError ? 0u : static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX));
    }
    const auto [it, inserted] = found.try_emplace(upper(e.name), e);
    if (!inserted && preferred(e, it->second)) it->second = e;
  }
  return found;
}

// A host file that may not be written, or has no write bit at all (root may write anything,
// but not a file marked read-only).
bool readOnly(const fs::path& path, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

FileIdentity identityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// Removes the entry `path` only when it still is the one `id` names.
void removeIfSame(const fs::path& path, FileIdentity id) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && st.st_dev == id.dev && st.st_ino == id.ino)
    ::unlink(path.c_str());
}

// Renames without ever replacing an entry that stands at `to`.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifndef RENAME_NOREPLACE
  // No exclusive rename here (the browser): a look first, then the rename.
  return renameAfterLook(from, to);
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is exclusive as well.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  ::unlink(to.c_str());
  return false;
#endif
}

// The two kinds of name a save uses beside the drive's files: a new file not yet in place,
// and an old one moved aside while the new one takes its name. What a save that was killed
// leaves behind is known by them, and left alone.
constexpr const char* kNewFileSuffix = ".tmp";
constexpr const char* kOldFileSuffix = ".old";

// A host name beside the drive's files that no entry has, a short one whatever the target's.
// Its leading dot makes a name that no DOS name can reach and no search lists. Empty when
// every one is taken, or when the directory cannot be looked into.
std::optional<fs::path> freshTemporaryPath(const fs::path& dir, const char* suffix) {
  constexpr int kCandidates = 1000;
  for (int n = 0; n < kCandidates; ++n) {
    std::string name = ".mmesave-";
    name += std::to_string(n);
    name += suffix;
    const fs::path candidate = dir / name;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (errno == ENOENT) return candidate;
    return std::nullopt;  // the directory itself cannot be looked into
  }
  return std::nullopt;
}

// The file whose owner and mode a replacement takes: the entry itself, never the target of a
// link, and for root never another user's file. False when there is none: the new file is
// then this user's own, 0666 less the umask.
bool replacedModel(const fs::path& path, struct stat& model) {
  if (::lstat(path.c_str(), &model) != 0 || !S_ISREG(model.st_mode)) return false;
  return ::geteuid() != 0 || model.st_uid == 0;
}

// Gives a new file the permission bits, owner and group of the file it replaces, as far
// as this user may.
void takeOwnershipAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  ::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

Disk::Disk() {
  std::error_code ec;
  drives_[2] = fs::current_path(ec);
  if (ec) drives_[2] = fs::path(".");
  // A write past the file size limit then fails with EFBIG, as a full disk does, instead
  // of ending the program in the middle of a save.
  ::signal(SIGXFSZ, SIG_IGN);
}

Disk::~Disk() {
  for (const auto& [handle, file] : files_) {
    if (file.fd >= 0) ::close(file.fd);
    if (file.replacement) removeIfSame(file.replacement->temporary, file.replacement->identity);
  }
  if (shieldHeld_) shield_->release();
}

void Disk::mapDrive(int drive, fs::path directory) {
  if (drive >= 0 && drive < kDriveCount) drives_[drive] = std::move(directory);
}

void Disk::unmapDrive(int drive) {
  if (drive >= 0 && drive < kDriveCount) drives_[drive].reset();
}

bool Disk::mapped(int drive) const {
  return drive >= 0 && drive < kDriveCount && drives_[drive].has_value();
}

std::optional<fs::path> Disk::directory(int drive) const {
  if (!mapped(drive)) return std::nullopt;
  return drives_[drive];
}

int Disk::selectDrive(int drive) {
  if (!mapped(drive)) return -1;
  current_ = drive;
  return kDriveCount;
}

std::optional<fs::path> Disk::hostPath(const std::string& name) const {
  if (!isValidDosName(name) || !mapped(current_)) return std::nullopt;
  const fs::path& dir = *drives_[current_];
  const std::string wanted = upper(name);
  const auto entries = dosDirectory(dir);
  const auto it = entries.find(wanted);
  return dir / (it != entries.end() ? it->second.name : wanted);
}

int Disk::findFirst(uint8_t* area, const char* pattern, int attributes) {
  searchArea_ = area;
  searchResults_.clear();
  searchNext_ = 0;
  if (!mapped(current_) || area == nullptr || pattern == nullptr) return -1;
  (void)attributes;  // attribute 0 asks for ordinary files only; nothing else is offered here
  for (const auto& [name, entry] : dosDirectory(*drives_[current_]))
    if (entry.regular && dosPatternMatches(pattern, name))
      searchResults_.push_back({name, entry.size});
  return findNext();
}

int Disk::findNext() {
  if (searchArea_ == nullptr || searchNext_ >= searchResults_.size()) return -1;
  const Found& found = searchResults_[searchNext_++];
  std::memset(searchArea_, 0, kDtaSize);
  searchArea_[0] = static_cast<uint8_t>(current_ + 1);
  searchArea_[21] = 0x20;  // archive
  for (int i = 0; i < 4; ++i) searchArea_[26 + i] = static_cast<uint8_t>(found.size >> (8 * i));
  std::memcpy(searchArea_ + kDtaNameOffset, found.name.c_str(),
              std::min<size_t>(found.name.size(), 12));
  return 0;
}

bool Disk::createAllowed() {
  return !(createsBeforeFailure_ > 0 && --createsBeforeFailure_ == 0);
}

bool Disk::renameAllowed() {
  return !(renamesBeforeFailure_ > 0 && --renamesBeforeFailure_ == 0);
}

int Disk::addFile(OpenFile file) {
  files_[nextHandle_] = std::move(file);
  return nextHandle_++;
}

int Disk::open(const char* name) {
  const auto path = name ? hostPath(name) : std::nullopt;
  if (!path) return -1;
  // Non-blocking, so that a FIFO or a device under a DOS name cannot hold the program.
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return addFile({fd, std::nullopt});
}

int Disk::read(int handle, void* buffer, int count) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.fd < 0 || count < 0) return -1;
  const ssize_t n = ::read(it->second.fd, buffer, static_cast<size_t>(count));
  return n < 0 ? -1 : static_cast<int>(n);
}

int Disk::write(int handle, const void* buffer, int count) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.fd < 0 || count < 0) return -1;
  int allowed = count;
  if (writeBudget_) {
    allowed = static_cast<int>(std::min<int64_t>(count, *writeBudget_));
    *writeBudget_ -= allowed;
  }
  // A full disk takes what fits and reports fewer bytes written, as DOS does.
  int written = 0;
  while (written < allowed) {
    const ssize_t n = ::write(it->second.fd, static_cast<const char*>(buffer) + written,
                              static_cast<size_t>(allowed - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return written > 0 ? written : -1;
    written += static_cast<int>(n);
  }
  return written;
}

int Disk::close(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.fd < 0) return -1;
  const int rc = ::close(it->second.fd);
  // A replacement stays known until it is put in place or discarded.
  if (it->second.replacement)
    it->second.fd = -1;
  else
    files_.erase(it);
  return rc < 0 ? -1 : 0;
}

void Disk::holdShield() {
  if (!shield_ || shieldHeld_) return;
  shield_->hold();
  shieldHeld_ = true;
}

void Disk::releaseShieldWhenDone() {
  if (!shieldHeld_) return;
  for (const auto& [handle, file] : files_)
    if (file.replacement) return;
  shieldHeld_ = false;
  shield_->release();
}

int Disk::createReplacement(const char* name) {
  holdShield();
  const int handle = openReplacement(name);
  releaseShieldWhenDone();
  return handle;
}

int Disk::openReplacement(const char* name) {
  if (!createAllowed()) return -1;
  const auto target = name ? hostPath(name) : std::nullopt;
  if (!target) return -1;
  struct stat old {};
  const bool replacing = ::stat(target->c_str(), &old) == 0;
  if (replacing && (!S_ISREG(old.st_mode) || readOnly(*target, old))) return -1;
  if (!replacing && errno != ENOENT) return -1;
  struct stat model {};
  const bool modelled = replacing && replacedModel(*target, model);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // A name taken between the look and the create is passed over for the next.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto path = freshTemporaryPath(target->parent_path(), kNewFileSuffix);
    if (!path) return -1;
    const fs::path& temporary = *path;
    const int fd = ::open(temporary.c_str(), kFlags, modelled ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return -1;
    }
    if (modelled) takeOwnershipAndMode(fd, model);
    return addFile({fd, Replacement{temporary, identityOf(st), *target}});
  }
  return -1;
}

void Disk::discardReplacement(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end() || !it->second.replacement) return;
  if (it->second.fd >= 0) ::close(it->second.fd);
  removeIfSame(it->second.replacement->temporary, it->second.replacement->identity);
  files_.erase(it);
  releaseShieldWhenDone();
}

int Disk::commitReplacements(std::span<const int> handles) {
  const int result = putInPlace(handles);
  releaseShieldWhenDone();
  return result;
}

bool Disk::renameStep(const fs::path& from, const fs::path& to) {
  if (!renameAllowed() || !renameNoReplace(from, to)) return false;
  if (commitHook_) commitHook_();
  return true;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): a save's whole commit, undone as one
int Disk::putInPlace(std::span<const int> handles) {
  struct Step {
    Replacement r;
    std::optional<fs::path> aside;  // where the old file waits
    FileIdentity oldIdentity;
    bool placed = false;
  };
  std::vector<Step> steps;
  bool ok = true;
  for (int handle : handles) {
    const auto it = files_.find(handle);
    if (it == files_.end() || !it->second.replacement) {
      ok = false;
      continue;
    }
    // One still open is not known to be complete.
    if (it->second.fd >= 0) {
      ::close(it->second.fd);
      ok = false;
    }
    steps.push_back({*it->second.replacement, std::nullopt, {}, false});
    files_.erase(it);
  }
  // The old files move aside under fresh names first, so that a failure at any step can
  // put every one of them back.
  for (Step& step : steps) {
    if (!ok) break;
    struct stat old {};
    if (::lstat(step.r.target.c_str(), &old) == 0) {
      const auto aside = freshTemporaryPath(step.r.target.parent_path(), kOldFileSuffix);
      if (!aside || !renameStep(step.r.target, *aside)) {
        ok = false;
        break;
      }
      step.aside = aside;
      step.oldIdentity = identityOf(old);
    }
    if (!renameStep(step.r.temporary, step.r.target)) {
      ok = false;
      break;
    }
    step.placed = true;
  }
  if (ok && keepCommit_ && !keepCommit_()) ok = false;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (ok) {
      if (step->aside) removeIfSame(*step->aside, step->oldIdentity);
      continue;
    }
    if (step->placed) renameNoReplace(step->r.target, step->r.temporary);
    if (step->aside) renameNoReplace(*step->aside, step->r.target);
    removeIfSame(step->r.temporary, step->r.identity);
  }
  return ok ? 0 : -1;
}

}  // namespace pc
