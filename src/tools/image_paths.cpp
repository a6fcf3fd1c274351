/*
 * Reads and writes single files inside disk images for paths of the form IMAGE::NAME. imagePath
 * splits such a path and upper-cases the name; the other functions take its result. Reading opens
 * the image, then the volume, then finds the directory entry, while writing hands the new contents
 * to fat::commitFiles. The path as typed is passed along only for the messages.
 */
#include "tools/image_paths.h"

#include <sys/stat.h>

#include <cctype>
#include <iostream>
#include <system_error>

#include "fat/commit.h"
#include "fat/image_file.h"
#include "fat/volume.h"
#include "model/visible_text.h"

namespace mmetool {

namespace {

void report(const std::string& path, const std::string& problem) {
  std::cerr << "mmetool: " << mme::visibleText(path) << ": " << problem << "\n";
}

}  // namespace

std::optional<ImagePath> imagePath(const std::string& path) {
  // The first "::" divides the path: "disk.img::config.sys" gives the image "disk.img" and the
  // name "CONFIG.SYS".
  const auto colons = path.find("::");
  if (colons == std::string::npos) return std::nullopt;
  std::error_code ec;
  // With `ec`, a path that cannot be examined counts as not existing instead of throwing.
  if (std::filesystem::exists(path, ec)) return std::nullopt;
  const fat::ImageName image = fat::parseImageName(path.substr(0, colons));
  if (!std::filesystem::is_regular_file(image.file, ec)) return std::nullopt;
  std::string name = path.substr(colons + 2);
  // toupper is undefined for negative values, which a plain char may hold for bytes above 127;
  // hence the cast.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ImagePath{image.file.string(), image.partition, name};
}

std::optional<std::vector<uint8_t>> readImageFile(const std::string& path, const ImagePath& at,
                                                  size_t limit, const char* cannotOpen) {
  auto cannotRead = [&](const std::string& why) {
    report(path, cannotOpen ? std::string(cannotOpen) : "cannot open (" + why + ")");
    return std::nullopt;
  };
  std::string error;
  auto device = fat::openImageFile(at.image, error);
  if (!device) return cannotRead(error);
  auto volume = fat::Volume::read(*device, at.partition, error);
  if (!volume) return cannotRead(error);
  // The name is checked before it is converted; an invalid one gives the same message as a missing
  // file.
  const auto slot =
      fat::isValidDosName(at.name) ? volume->findSlot(fat::shortNameOf(at.name)) : std::nullopt;
  if (!slot) return cannotRead("no such file in the image");
  const fat::Entry entry = volume->entryAt(*slot);
  if (entry.directory()) return cannotRead("a directory");
  // The size comes from the directory entry, so too large a file is refused before its contents
  // are read.
  if (entry.size > limit) {
    report(path, "too large (over " + std::to_string(limit) + " bytes, more than any valid file)");
    return std::nullopt;
  }
  auto bytes = volume->readFile(entry);
  if (!bytes) return cannotRead("its clusters cannot be read");
  return bytes;
}

bool writeImageFile(const std::string& path, const ImagePath& at, const void* bytes, size_t count) {
  // Checked before the image is opened, so a bad name leaves it untouched.
  if (!fat::isValidDosName(at.name)) {
    report(path, "cannot write (not a DOS file name, NAME.EXT)");
    return false;
  }
  std::string error;
  auto device = fat::openImageFile(at.image, error);
  if (!device) {
    report(path, "cannot write (" + error + ")");
    return false;
  }
  const auto* first = static_cast<const uint8_t*>(bytes);
  const fat::NewFile file{at.name, std::vector<uint8_t>(first, first + count)};
  // Takes a list of files, here just one, and returns the reason for a failure, or an empty string
  // on success.
  error = fat::commitFiles(*device, at.partition, {&file, 1});
  if (error.empty()) return true;
  report(path, "cannot write (" + error + ")");
  return false;
}

bool sameImageFile(const ImagePath& a, const ImagePath& b) {
  struct stat sa {
  }, sb{};
  // The image is compared by device and inode, so two paths or links to it match. The names can be
  // compared directly because imagePath upper-cased both. An image that cannot be examined gives
  // false.
  return ::stat(a.image.c_str(), &sa) == 0 && ::stat(b.image.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && a.partition == b.partition &&
         a.name == b.name;
}

}  // namespace mmetool
