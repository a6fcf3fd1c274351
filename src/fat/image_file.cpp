#include "fat/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "hostfs/durable.h"

namespace fat {

namespace {

// The bytes that QEMU's raw images lock (block/file-posix.c): a shared lock on 100 + i while
// it holds permission bit i, on 200 + i while it shares that permission with nobody. Write is
// bit 1: byte 101 says someone writes the image, byte 201 that someone forbids others to.
constexpr off_t kWriterByte = 101;
constexpr off_t kNoOtherWriterByte = 201;

#ifdef F_OFD_SETLK
// A shared lock of one byte held by this open file, not by the process, as QEMU takes them.
bool lockByte(int fd, off_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open file holds a lock on `byte` (ours never conflict with themselves).
bool lockedByOther(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}
#endif

class ImageFile : public BlockDevice {
 public:
  ImageFile(int fd, uint64_t size, bool writable) : fd_(fd), size_(size), writable_(writable) {}
  ~ImageFile() override {
    unlock();
    ::close(fd_);
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  uint64_t sectorCount() const override { return size_ / kSectorSize; }
  bool read(uint64_t sector, uint32_t count, uint8_t* bytes) override {
    return inside(sector, count) && transfer(sector, count, bytes, false);
  }
  bool write(uint64_t sector, uint32_t count, const uint8_t* bytes) override {
    return writable_ && inside(sector, count) &&
           transfer(sector, count, const_cast<uint8_t*>(bytes), true);
  }
  bool sync() override { return hostfs::syncFile(fd_); }
  bool writable() const override { return writable_; }

  std::string lockForWriting() override {
    // mtools and others lock the whole file while they change it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
      return errno == EWOULDBLOCK ? "the image is locked by another program"
                                  : "cannot lock the image";
    locked_ = true;
#ifdef F_OFD_SETLK
    if (!lockByte(fd_, kWriterByte, F_RDLCK) || !lockByte(fd_, kNoOtherWriterByte, F_RDLCK) ||
        lockedByOther(fd_, kWriterByte) || lockedByOther(fd_, kNoOtherWriterByte)) {
      unlock();
      return "the image is in use (an emulator's lock)";
    }
#endif
    return {};
  }
  void unlock() override {
    if (!locked_) return;
#ifdef F_OFD_SETLK
    lockByte(fd_, kWriterByte, F_UNLCK);
    lockByte(fd_, kNoOtherWriterByte, F_UNLCK);
#endif
    ::flock(fd_, LOCK_UN);
    locked_ = false;
  }

 private:
  bool inside(uint64_t sector, uint32_t count) const {
    return sector <= sectorCount() && count <= sectorCount() - sector;
  }
  bool transfer(uint64_t sector, uint32_t count, uint8_t* bytes, bool out) {
    size_t done = 0;
    const size_t total = size_t{count} * kSectorSize;
    const auto offset = static_cast<off_t>(sector * kSectorSize);
    while (done < total) {
      const ssize_t n =
          out ? ::pwrite(fd_, bytes + done, total - done, offset + static_cast<off_t>(done))
              : ::pread(fd_, bytes + done, total - done, offset + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  int fd_;
  uint64_t size_;
  bool writable_;
  bool locked_ = false;
};

}  // namespace

ImageName parseImageName(const std::string& text) {
  const auto at = text.rfind('@');
  if (at != std::string::npos && at + 2 == text.size() && text[at + 1] >= '1' &&
      text[at + 1] <= '4') {
    std::error_code ec;
    if (!std::filesystem::exists(text, ec)) return {text.substr(0, at), text[at + 1] - '0'};
  }
  return {text, 0};
}

std::unique_ptr<BlockDevice> openImageFile(const std::filesystem::path& file, std::string& error) {
  bool writable = true;
  int fd = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return nullptr;
  }
  // A file marked read-only stays so, even for root.
  if ((st.st_mode & 0222) == 0) writable = false;
  return std::make_unique<ImageFile>(fd, static_cast<uint64_t>(st.st_size), writable);
}

}  // namespace fat
