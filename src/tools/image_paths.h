// mmetool's files inside disk images: IMAGE::NAME names the file NAME in the root directory
// of the FAT volume in IMAGE (IMAGE@N::NAME: of partition N), read and written with the
// editor's commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mmetool {

struct ImagePath {
  std::string image;  // the host file
  int partition = 0;
  std::string name;  // upper case
};

// The image path `path` is: it holds "::" and what stands before names a regular file. A
// host file of that whole name wins.
std::optional<ImagePath> imagePath(const std::string& path);

// As readHostFile and writeHostFile, for a file inside an image: nothing (or false) after
// saying on standard error why.
std::optional<std::vector<uint8_t>> readImageFile(const std::string& path, const ImagePath& at,
                                                  size_t limit, const char* cannotOpen);
bool writeImageFile(const std::string& path, const ImagePath& at, const void* bytes, size_t count);

// Whether two image paths name one file: the same image file, partition and name.
bool sameImageFile(const ImagePath& a, const ImagePath& b);

}  // namespace mmetool
