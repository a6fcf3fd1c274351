#include "tryout/image_file.h"

#include "formats/file_kinds.h"
#include "formats/menu_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tryout {

bool loadImageFile(const std::string& path, mme::ImageContents& image, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": cannot read (" + std::strerror(EISDIR) + ")";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read (" + std::strerror(errno) + ")";
    return false;
  }
  // Never more than one byte past the largest image: a device or a huge file is refused
  // without being read whole.
  std::vector<uint8_t> bytes(mme::kMaxImageSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    error = path + ": cannot read (" + std::strerror(errno) + ")";
    return false;
  }
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > mme::kMaxImageSize) {
    error = path + ": too large (over " + std::to_string(mme::kMaxImageSize) +
            " bytes, more than any valid file)";
    return false;
  }
  if (const auto fault = mme::readImage(bytes, image)) {
    if (mme::looksLikeMenuText(bytes))
      error = path + ": looks like a menu text file (compile it first: mmetool compile " + path +
              ")";
    else
      error = path + ": not a well-formed image: " + fault->text();
    return false;
  }
  return true;
}

}  // namespace tryout
