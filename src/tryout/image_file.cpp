#include "tryout/image_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (const auto fault = mme::readImage(bytes, image)) {
    error = path + ": not a well-formed image: " + fault->text();
    return false;
  }
  return true;
}

}  // namespace tryout
