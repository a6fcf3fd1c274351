#include "tryout/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "formats/file_kinds.h"
#include "formats/menu_image.h"

namespace tryout {

namespace {

std::string cannotRead(const std::string& name, int error) {
  return name + ": cannot read (" + std::strerror(error) + ")";
}

// Reads up to bytes.size() bytes; the count read, or -1 with errno.
ssize_t readUpTo(int fd, std::vector<uint8_t>& bytes) {
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

bool loadImageFile(const std::string& path, const ImageFileNaming& naming,
                   mme::ImageContents& image, std::string& error) {
  const std::string& name = naming.name;
  // Non-blocking, so that a FIFO cannot hold the program before its screen is taken.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = cannotRead(name, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = cannotRead(name, EISDIR);
    return false;
  }
  // Never more than one byte past the largest image: a device or a huge file is refused
  // without being read whole.
  std::vector<uint8_t> bytes(mme::kMaxImageSize + 1);
  const ssize_t got = readUpTo(fd, bytes);
  const int readError = errno;
  ::close(fd);
  if (got < 0) {
    error = cannotRead(name, readError);
    return false;
  }
  bytes.resize(static_cast<size_t>(got));
  if (bytes.size() > mme::kMaxImageSize) {
    error = name + ": too large (over " + std::to_string(mme::kMaxImageSize) +
            " bytes, more than any valid file)";
    return false;
  }
  if (const auto fault = mme::readImage(bytes, image)) {
    if (mme::looksLikeMenuText(bytes))
      error = name + ": looks like a menu text file (" + naming.textAdvice + ")";
    else
      error = name + ": not a well-formed image: " + fault->text();
    return false;
  }
  return true;
}

bool loadImageFile(const std::string& path, mme::ImageContents& image, std::string& error) {
  return loadImageFile(path, {path, "compile it first: mmetool compile " + path}, image, error);
}

}  // namespace tryout
