#include "pc/disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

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
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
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
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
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

Disk::Disk() {
  std::error_code ec;
  drives_[2] = fs::current_path(ec);
  if (ec) drives_[2] = fs::path(".");
}

Disk::~Disk() {
  for (const auto& [handle, file] : files_) ::close(file.fd);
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
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string host = entry.path().filename().string();
    if (isValidDosName(host) && upper(host) == wanted) return entry.path();
  }
  return dir / wanted;
}

int Disk::findFirst(uint8_t* area, const char* pattern, int attributes) {
  searchArea_ = area;
  searchResults_.clear();
  searchNext_ = 0;
  if (!mapped(current_) || area == nullptr || pattern == nullptr) return -1;
  (void)attributes;  // attribute 0 asks for ordinary files only; nothing else is offered here
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(*drives_[current_], ec)) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    const std::string host = entry.path().filename().string();
    if (!dosPatternMatches(pattern, host)) continue;
    // Two host names that differ only in case are one DOS name; the first found serves.
    const std::string name = upper(host);
    const bool listed = std::any_of(searchResults_.begin(), searchResults_.end(),
                                    [&](const Found& f) { return f.name == name; });
    std::error_code sizeError;
    const auto size = entry.file_size(sizeError);
    if (!listed) searchResults_.push_back({name, sizeError ? 0u : static_cast<uint32_t>(size)});
  }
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

int Disk::create(const char* name) {
  if (createsBeforeFailure_ > 0 && --createsBeforeFailure_ == 0) return -1;
  const auto path = name ? hostPath(name) : std::nullopt;
  if (!path) return -1;
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  files_[nextHandle_] = {fd};
  return nextHandle_++;
}

int Disk::open(const char* name) {
  const auto path = name ? hostPath(name) : std::nullopt;
  if (!path) return -1;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  files_[nextHandle_] = {fd};
  return nextHandle_++;
}

int Disk::read(int handle, void* buffer, int count) {
  const auto it = files_.find(handle);
  if (it == files_.end() || count < 0) return -1;
  const ssize_t n = ::read(it->second.fd, buffer, static_cast<size_t>(count));
  return n < 0 ? -1 : static_cast<int>(n);
}

int Disk::write(int handle, const void* buffer, int count) {
  const auto it = files_.find(handle);
  if (it == files_.end() || count < 0) return -1;
  int allowed = count;
  if (writeBudget_) {
    allowed = static_cast<int>(std::min<long>(count, *writeBudget_));
    *writeBudget_ -= allowed;
  }
  // A full disk takes what fits and reports fewer bytes written, as DOS does.
  int written = 0;
  while (written < allowed) {
    const ssize_t n = ::write(it->second.fd, static_cast<const char*>(buffer) + written,
                              static_cast<size_t>(allowed - written));
    if (n <= 0) return written > 0 ? written : -1;
    written += static_cast<int>(n);
  }
  return written;
}

int Disk::close(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return -1;
  const int rc = ::close(it->second.fd);
  files_.erase(it);
  return rc < 0 ? -1 : 0;
}

int Disk::rename(const char* from, const char* to) {
  if (renamesBeforeFailure_ > 0 && --renamesBeforeFailure_ == 0) return -1;
  const auto src = from ? hostPath(from) : std::nullopt;
  const auto dst = to ? hostPath(to) : std::nullopt;
  if (!src || !dst) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(*src, ec)) return -1;
  fs::rename(*src, *dst, ec);
  return ec ? -1 : 0;
}

int Disk::remove(const char* name) {
  const auto path = name ? hostPath(name) : std::nullopt;
  if (!path) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return -1;
  return fs::remove(*path, ec) && !ec ? 0 : -1;
}

bool Disk::exists(const char* name) const {
  const auto path = name ? hostPath(name) : std::nullopt;
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

}  // namespace pc
