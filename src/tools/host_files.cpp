#include "tools/host_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace mmetool {

std::optional<std::vector<uint8_t>> readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes the whole file or, failing, leaves none behind.
bool writeHostFile(const std::string& path, const void* bytes, size_t count) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count)) &&
        out.flush())
      return true;
  }
  std::cerr << "mmetool: " << path << ": cannot write (" << std::strerror(errno) << ")\n";
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return false;
}

}  // namespace mmetool
