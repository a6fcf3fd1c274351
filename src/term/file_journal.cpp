#include "term/file_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "hostfs/durable.h"
#include "hostfs/write_all.h"

namespace term {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Larger than any journal the editor writes (a document's texts of a megabyte each).
constexpr off_t kMaxJournalSize = off_t{4} << 20;

uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The folder and any missing folder above it made 0700, as the state folder's are; the
// folder itself the user's own, a directory (not a link to one), and 0700. Its descriptor,
// or -1.
int openStateFolder(const fs::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return -1;
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    ::mkdir(made.c_str(), 0700);
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
      ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The file's bytes when it is a regular file of a journal's size; empty otherwise.
std::string readJournalFile(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxJournalSize) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

// The lock of one journal, held until it is closed or the process ends; -1 when another
// process holds it. A run that ends with nothing kept removes its lock file while it holds
// it: a lock taken on a file that is gone meanwhile is taken again on the new one.
int lockJournal(int folder, const std::string& name) {
  for (;;) {
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return fd;
    ::close(fd);
  }
}

bool exists(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

fs::path journalFolder(const char* stateHome, const char* home) {
  if (stateHome != nullptr && stateHome[0] == '/') return fs::path(stateHome) / "mme";
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "state" / "mme";
  return {};
}

FileJournal::FileJournal(const fs::path& folder, const std::string& key)
    : folderPath_(folder),
      header_("mme journal\n" + std::to_string(key.size()) + ":" + key + "\n") {
  folder_ = openStateFolder(folder);
  if (folder_ < 0) return;
  takeSlot(hex(fnv1a(key)));
  if (lock_ >= 0) path_ = folder / journalName();
}

// The first journal of the place that no other run holds and that holds work, or else the
// first that no other run holds.
void FileJournal::takeSlot(const std::string& base) {
  for (int slot = 0; slot < kJournalsPerPlace; ++slot) {
    const std::string name = base + "-" + std::to_string(slot);
    if (lock_ >= 0 && !exists(folder_, name + ".journal")) continue;
    const int lock = lockJournal(folder_, name + ".lock");
    if (lock < 0) continue;
    std::string bytes = readJournalFile(folder_, name + ".journal");
    if (lock_ >= 0 && bytes.empty()) {
      ::close(lock);
      continue;
    }
    if (lock_ >= 0) ::close(lock_);
    lock_ = lock;
    name_ = name;
    if (bytes.empty()) continue;
    // A journal of another place under the same name reads as unreadable, never as work.
    before_ = bytes.compare(0, header_.size(), header_) == 0 ? bytes.substr(header_.size())
                                                             : std::move(bytes);
    return;
  }
}

FileJournal::~FileJournal() {
  flush();
  if (lock_ >= 0 && !exists(folder_, journalName())) ::unlinkat(folder_, lockName().c_str(), 0);
  if (lock_ >= 0) ::close(lock_);
  if (folder_ >= 0) ::close(folder_);
}

void FileJournal::keep(std::string_view bytes) {
  if (!usable()) return;
  const bool wasWaiting = waiting_.has_value();
  waiting_ = std::string(bytes);
  if (!wasWaiting) due_ = std::max(Clock::now(), lastWrite_ + kJournalDelay);
  writeIfDue();
}

void FileJournal::discard() {
  waiting_.reset();
  if (!usable()) return;
  ::unlinkat(folder_, temporaryName().c_str(), 0);
  if (::unlinkat(folder_, journalName().c_str(), 0) == 0) hostfs::syncDirectory(folderPath_);
}

int FileJournal::millisecondsUntilDue() const {
  if (!waiting_) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due_ - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

void FileJournal::writeIfDue() {
  if (waiting_ && Clock::now() >= due_) flush();
}

void FileJournal::flush() {
  if (!waiting_) return;
  lastWrite_ = Clock::now();
  if (write()) {
    waiting_.reset();
  } else {
    due_ = lastWrite_ + kJournalDelay;  // tried again a little later
  }
}

// Under the temporary name, synced, renamed over the journal, and the folder synced, so
// that a crash at any point leaves one whole journal.
bool FileJournal::write() {
  const int fd = ::openat(folder_, temporaryName().c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written =
      ::fchmod(fd, 0600) == 0 && hostfs::writeAll(fd, header_.data(), header_.size()) &&
      hostfs::writeAll(fd, waiting_->data(), waiting_->size()) && hostfs::syncFile(fd);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed ||
      ::renameat(folder_, temporaryName().c_str(), folder_, journalName().c_str()) != 0) {
    ::unlinkat(folder_, temporaryName().c_str(), 0);
    return false;
  }
  hostfs::syncDirectory(folderPath_);
  return true;
}

}  // namespace term
