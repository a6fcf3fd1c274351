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

#include "hostfs/durable.h"
#include "hostfs/exclusive_rename.h"
#include "hostfs/replacement.h"
#include "pc/image_drive.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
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
std::map<std::string, HostEntry> dosDirectory(const fs::path& dir,
                                              const HostNameSpelling& spelling) {
  std::map<std::string, HostEntry> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    HostEntry e{entry.path().filename().string()};
    const std::optional<std::string> dosName =
        spelling.toDos ? spelling.toDos(e.name) : std::optional<std::string>(e.name);
    if (!dosName || !isValidDosName(*dosName)) continue;
    std::error_code typeError, sizeError;
    e.regular = entry.is_regular_file(typeError);
    struct stat st {};
    e.own = ::lstat(entry.path().c_str(), &st) == 0 && st.st_uid == ::geteuid();
    if (e.regular) {
      const auto size = entry.file_size(sizeError);
      // The search area holds 32 bits: a larger file shows the largest size, not a wrapped one.
      e.size = sizeError ? 0u : static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX));
    }
    const auto [it, inserted] = found.try_emplace(upper(*dosName), e);
    if (!inserted && preferred(e, it->second)) it->second = e;
  }
  return found;
}

// The two kinds of name a save uses beside the drive's files: a new file not yet in place,
// and an old one moved aside while the new one takes its name. What a save that was cut short
// leaves behind is known by them, and left alone. The leading dot makes names that no DOS
// name can reach and no search lists.
constexpr const char* kSavePrefix = ".mmesave-";
constexpr const char* kNewFileSuffix = ".tmp";
constexpr const char* kOldFileSuffix = ".old";

// The number of a leftover's name, .mmesave-N.old or .mmesave-N.tmp; -1 for any other name.
int leftoverNumber(const std::string& name, const char* suffix) {
  const std::string prefix = kSavePrefix;
  const size_t suffixLength = std::strlen(suffix);
  if (name.size() <= prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffixLength, suffixLength, suffix) != 0)
    return -1;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffixLength);
  if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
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
    if (file.replacement)
      hostfs::removeIfSame(file.replacement->temporary, file.replacement->identity);
  }
  if (shieldHeld_) shield_->release();
}

void Disk::mapDrive(int drive, fs::path directory) {
  if (drive < 0 || drive >= kDriveCount) return;
  drives_[drive] = std::move(directory);
  images_[drive].reset();
}

bool Disk::mapImage(int drive, std::unique_ptr<fat::BlockDevice> device, int partition,
                    std::string& message) {
  if (drive < 0 || drive >= kDriveCount) {
    message = "no such drive";
    return false;
  }
  auto image = ImageDrive::open(std::move(device), partition, message);
  if (!image) return false;
  message = image->readOnlyReason();
  drives_[drive].reset();
  images_[drive] = std::move(image);
  return true;
}

void Disk::unmapDrive(int drive) {
  if (drive < 0 || drive >= kDriveCount) return;
  drives_[drive].reset();
  images_[drive].reset();
}

bool Disk::mapped(int drive) const {
  return drive >= 0 && drive < kDriveCount && (drives_[drive].has_value() || images_[drive]);
}

ImageDrive* Disk::image(int drive) const {
  return drive >= 0 && drive < kDriveCount ? images_[drive].get() : nullptr;
}

std::optional<fs::path> Disk::directory(int drive) const {
  if (drive < 0 || drive >= kDriveCount) return std::nullopt;
  return drives_[drive];
}

int Disk::selectDrive(int drive) {
  if (!mapped(drive)) return -1;
  current_ = drive;
  return kDriveCount;
}

std::optional<fs::path> Disk::hostPath(const std::string& name) const {
  if (!isValidDosName(name) || !drives_[current_]) return std::nullopt;
  const fs::path& dir = *drives_[current_];
  const std::string wanted = upper(name);
  const auto entries = dosDirectory(dir, spelling_);
  const auto it = entries.find(wanted);
  if (it != entries.end()) return dir / it->second.name;
  return dir / (spelling_.toHost ? spelling_.toHost(wanted) : wanted);
}

int Disk::findFirst(uint8_t* area, const char* pattern, int attributes) {
  searchArea_ = area;
  searchResults_.clear();
  searchNext_ = 0;
  if (!mapped(current_) || area == nullptr || pattern == nullptr) return -1;
  (void)attributes;  // attribute 0 asks for ordinary files only; nothing else is offered here
  if (ImageDrive* drive = image(current_)) {
    for (const auto& file : drive->files())
      if (dosPatternMatches(pattern, file.name)) searchResults_.push_back({file.name, file.size});
    return findNext();
  }
  for (const auto& [name, entry] : dosDirectory(*drives_[current_], spelling_))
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
  if (renamesBeforeFailure_ > 0 && --renamesBeforeFailure_ == 0) {
    if (--renameFailures_ > 0) renamesBeforeFailure_ = 1;
    return false;
  }
  return true;
}

bool Disk::syncAllowed() {
  return !(syncsBeforeFailure_ > 0 && --syncsBeforeFailure_ == 0);
}

int Disk::addFile(OpenFile file) {
  files_[nextHandle_] = std::move(file);
  return nextHandle_++;
}

int Disk::openOnImage(ImageDrive& drive, const std::string& name) {
  if (!isValidDosName(name)) return -1;
  auto bytes = drive.read(upper(name));
  if (!bytes) return -1;
  return addFile({-1, false, std::nullopt, MemoryFile{current_, upper(name), std::move(*bytes)}});
}

int Disk::open(const char* name) {
  if (ImageDrive* drive = image(current_)) return name ? openOnImage(*drive, name) : -1;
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
  return addFile({fd, false, std::nullopt, std::nullopt});
}

int Disk::read(int handle, void* buffer, int count) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.closed || count < 0) return -1;
  if (auto& m = it->second.memory) {
    if (m->replacement) return -1;
    const size_t n = std::min(static_cast<size_t>(count), m->bytes.size() - m->position);
    std::memcpy(buffer, m->bytes.data() + m->position, n);
    m->position += n;
    return static_cast<int>(n);
  }
  const ssize_t n = ::read(it->second.fd, buffer, static_cast<size_t>(count));
  return n < 0 ? -1 : static_cast<int>(n);
}

int Disk::write(int handle, const void* buffer, int count) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.closed || count < 0) return -1;
  auto& m = it->second.memory;
  if (m && !m->replacement) return -1;
  int allowed = count;
  if (writeBudget_) {
    allowed = static_cast<int>(std::min<int64_t>(count, *writeBudget_));
    *writeBudget_ -= allowed;
  }
  if (m) {
    // Kept until the commit, where a full image fails the whole save.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    m->bytes.insert(m->bytes.end(), bytes, bytes + allowed);
    return allowed > 0 || count == 0 ? allowed : -1;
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
  if (it == files_.end() || it->second.closed) return -1;
  // A replacement stays known, and open for its sync, until it is put in place or discarded.
  if (it->second.isReplacement()) {
    it->second.closed = true;
    return 0;
  }
  if (it->second.memory) {
    files_.erase(it);
    return 0;
  }
  const int rc = ::close(it->second.fd);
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
    if (file.isReplacement()) return;
  shieldHeld_ = false;
  shield_->release();
}

int Disk::createOnImage(ImageDrive& drive, const std::string& name) {
  if (!isValidDosName(name)) return -1;
  failureReason_ = drive.replaceable(upper(name));
  if (!failureReason_.empty()) return -1;
  MemoryFile file{current_, upper(name), {}};
  file.replacement = true;
  return addFile({-1, false, std::nullopt, std::move(file)});
}

int Disk::createReplacement(const char* name) {
  failureReason_.clear();
  if (ImageDrive* drive = image(current_)) {
    if (!createAllowed() || name == nullptr) return -1;
    return createOnImage(*drive, name);
  }
  holdShield();
  const int handle = openReplacement(name);
  releaseShieldWhenDone();
  return handle;
}

int Disk::openReplacement(const char* name) {
  if (!createAllowed()) return -1;
  const auto target = name ? hostPath(name) : std::nullopt;
  if (!target) return -1;
  const hostfs::Target look = hostfs::lookAtTarget(*target);
  if (look != hostfs::Target::Absent && look != hostfs::Target::Replaceable) return -1;
  const auto created = hostfs::createBeside(*target, kSavePrefix, kNewFileSuffix);
  if (!created) return -1;
  return addFile({created->fd, false,
                  Replacement{created->path, created->identity, *target, upper(name)},
                  std::nullopt});
}

void Disk::discardReplacement(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end() || !it->second.isReplacement()) return;
  if (it->second.memory) {
    files_.erase(it);
    return;
  }
  ::close(it->second.fd);
  hostfs::removeIfSame(it->second.replacement->temporary, it->second.replacement->identity);
  files_.erase(it);
  releaseShieldWhenDone();
}

int Disk::commitOnImage(std::span<const int> handles) {
  std::vector<fat::NewFile> files;
  ImageDrive* drive = nullptr;
  bool complete = true;
  for (int handle : handles) {
    const auto it = files_.find(handle);
    if (it == files_.end() || !it->second.memory || !it->second.memory->replacement) {
      complete = false;
      continue;
    }
    MemoryFile& m = *it->second.memory;
    // One still open is not known to be complete; all must be on one image.
    if (!it->second.closed || (drive != nullptr && image(m.drive) != drive)) complete = false;
    drive = image(m.drive);
    files.push_back({m.name, std::move(m.bytes)});
    files_.erase(it);
  }
  if (!complete || drive == nullptr) return -1;
  std::function<void()> afterWrite;
  if (commitHook_) afterWrite = [this] { commitHook_({CommitStep::Kind::ImageWrite, {}, {}}); };
  failureReason_ = drive->commit(files, afterWrite);
  if (!failureReason_.empty()) return -1;
  // The keeper of an image puts back what the commit wrote when it cannot keep it: only it
  // knows where the image is kept.
  return !keepCommit_ || keepCommit_() ? 0 : -1;
}

int Disk::commitReplacements(std::span<const int> handles) {
  failureReason_.clear();
  unrestored_.clear();
  const auto first = handles.empty() ? files_.end() : files_.find(handles.front());
  if (first != files_.end() && first->second.memory) return commitOnImage(handles);
  const int result = putInPlace(handles);
  releaseShieldWhenDone();
  return result;
}

namespace {

// The first bytes of a host file; none when it cannot be read.
std::vector<uint8_t> headOf(const fs::path& path) {
  std::vector<uint8_t> head(SaveLeftover::kHeadSize);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  const ssize_t n = fd < 0 ? 0 : ::read(fd, head.data(), head.size());
  if (fd >= 0) ::close(fd);
  head.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return head;
}

}  // namespace

std::vector<SaveLeftover> Disk::leftoversOfCutSaves() const {
  // An image's saves leave nothing of the kind: a stopped one leaves at most lost clusters.
  if (current_ < 0 || current_ >= kDriveCount || !drives_[current_]) return {};
  std::vector<std::pair<int, fs::path>> old, fresh;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(*drives_[current_], ec)) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
    const std::string name = entry.path().filename().string();
    if (const int n = leftoverNumber(name, kOldFileSuffix); n >= 0) old.emplace_back(n, entry);
    if (const int n = leftoverNumber(name, kNewFileSuffix); n >= 0) fresh.emplace_back(n, entry);
  }
  std::sort(old.begin(), old.end());
  std::sort(fresh.begin(), fresh.end());
  std::vector<SaveLeftover> leftovers;
  for (const auto* list : {&old, &fresh})
    for (const auto& [n, path] : *list)
      leftovers.push_back({path.filename().string(), headOf(path)});
  return leftovers;
}

void Disk::reportStep(CommitStep::Kind kind, const fs::path& name, const fs::path& to) {
  if (commitHook_) commitHook_({kind, name.filename().string(), to.filename().string()});
}

bool Disk::renameStep(const fs::path& from, const fs::path& to) {
  if (!renameAllowed() || !hostfs::renameNoReplace(from, to)) return false;
  reportStep(CommitStep::Kind::Rename, from, to);
  return true;
}

// One file of a commit on its way into place.
struct Disk::CommitFile {
  int fd = -1;
  Replacement r;
  std::optional<fs::path> aside;  // where the old file waits
  hostfs::FileIdentity oldIdentity;
  bool placed = false;
};

// The folders a commit's files go into, each once.
std::vector<fs::path> Disk::directoriesOf(const std::vector<CommitFile>& files) {
  std::vector<fs::path> directories;
  for (const auto& file : files) {
    fs::path directory = file.r.target.parent_path();
    if (std::find(directories.begin(), directories.end(), directory) == directories.end())
      directories.push_back(std::move(directory));
  }
  return directories;
}

bool Disk::syncFileStep(const CommitFile& file) {
  if (!syncAllowed() || !hostfs::syncFile(file.fd)) return false;
  reportStep(CommitStep::Kind::SyncFile, file.r.temporary);
  return true;
}

bool Disk::syncDirectoryStep(const fs::path& directory) {
  if (!syncAllowed() || !hostfs::syncDirectory(directory)) return false;
  reportStep(CommitStep::Kind::SyncDirectory, {});
  return true;
}

void Disk::removeStep(const fs::path& path, hostfs::FileIdentity id) {
  if (hostfs::removeIfSame(path, id)) reportStep(CommitStep::Kind::Remove, path);
}

// The old files move aside under fresh names first, so that a failure at any step can put
// every one of them back; then the new ones take their names.
bool Disk::moveIntoPlace(std::vector<CommitFile>& files) {
  for (CommitFile& file : files) {
    struct stat old {};
    if (::lstat(file.r.target.c_str(), &old) == 0) {
      const auto aside =
          hostfs::freshNameBeside(file.r.target.parent_path(), kSavePrefix, kOldFileSuffix);
      if (!aside || !renameStep(file.r.target, *aside)) return false;
      file.aside = aside;
      file.oldIdentity = hostfs::identityOf(old);
    }
    if (!renameStep(file.r.temporary, file.r.target)) return false;
    file.placed = true;
  }
  return true;
}

// Every old file back in its place, the new ones removed; what could not be put back is
// noted for unrestoredCommit.
void Disk::rollBack(std::vector<CommitFile>& files) {
  bool renamed = false, whole = true;
  std::vector<FileAfterFailedCommit> after;
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    FileAfterFailedCommit& state = after.emplace_back();
    state.dosName = file->r.dosName;
    struct stat st {};
    state.hadOld = file->aside || (!file->placed && ::lstat(file->r.target.c_str(), &st) == 0);
    bool newInPlace = file->placed;
    if (file->placed) {
      newInPlace = !renameStep(file->r.target, file->r.temporary);
      renamed = true;
    }
    bool oldBack = !file->aside;
    if (file->aside && !newInPlace) {
      oldBack = renameStep(*file->aside, file->r.target);
      renamed = true;
    }
    if (!newInPlace) hostfs::removeIfSame(file->r.temporary, file->r.identity);
    if (newInPlace) state.holds = FileAfterFailedCommit::Holds::New;
    if (!oldBack) {
      state.oldKeptAs = file->aside->filename().string();
      if (!newInPlace) state.holds = FileAfterFailedCommit::Holds::Nothing;
    }
    whole = whole && !newInPlace && oldBack;
  }
  // The old names back on the disk as well, as far as it still takes anything.
  if (renamed)
    for (const fs::path& directory : directoriesOf(files)) (void)hostfs::syncDirectory(directory);
  if (!whole) unrestored_.assign(after.rbegin(), after.rend());
}

// The commit's order: every new file's data synced, the old files moved aside and the new
// ones renamed into place, the directory synced, and only then the old files removed. A
// power cut at any point leaves the old files or the new ones, each whole, under a name.
int Disk::putInPlace(std::span<const int> handles) {
  unrestored_.clear();
  std::vector<CommitFile> files;
  bool ok = true;
  for (int handle : handles) {
    const auto it = files_.find(handle);
    if (it == files_.end() || !it->second.replacement) {
      ok = false;
      continue;
    }
    // One still open is not known to be complete.
    if (!it->second.closed) ok = false;
    files.push_back({it->second.fd, *it->second.replacement, std::nullopt, {}, false});
    files_.erase(it);
  }
  for (const CommitFile& file : files) ok = ok && syncFileStep(file);
  for (CommitFile& file : files) {
    if (::close(file.fd) != 0) ok = false;
    file.fd = -1;
  }
  ok = ok && moveIntoPlace(files);
  for (const fs::path& directory : directoriesOf(files)) ok = ok && syncDirectoryStep(directory);
  if (ok && keepCommit_ && !keepCommit_()) ok = false;
  if (!ok) {
    rollBack(files);
    return -1;
  }
  for (auto file = files.rbegin(); file != files.rend(); ++file)
    if (file->aside) removeStep(*file->aside, file->oldIdentity);
  return 0;
}

}  // namespace pc
