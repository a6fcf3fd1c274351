#include "term/start_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <system_error>

#include "model/visible_text.h"
#include "pc/disk.h"

namespace term {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The text file's host name for a named file; nullopt for an extension that is no menu file's.
std::optional<std::string> textFileName(const fs::path& file) {
  const std::string ext = upper(file.extension().string());
  if (ext == ".TMT") return file.filename().string();
  if (ext == ".TMU") return file.stem().string() + ".TMT";
  if (file.extension().empty()) return file.filename().string() + ".TMT";
  return std::nullopt;
}

// Whether the folder's DOS view holds the text file `dosName`, as the editor's search sees it.
bool textFileFound(const fs::path& dir, const std::string& dosName) {
  pc::Disk disk;
  disk.mapDrive(2, dir);
  uint8_t area[pc::kDtaSize] = {};
  return disk.findFirst(area, dosName.c_str(), 0) == 0;
}

// The drive the folder gets: the one an option mapped to it, else a free one.
std::optional<int> driveFor(const fs::path& dir,
                            const std::vector<std::pair<int, fs::path>>& drives) {
  std::map<int, fs::path> mapped;  // a later option for a drive replaces an earlier one
  for (const auto& [drive, path] : drives) mapped[drive] = path;
  for (const auto& [drive, path] : mapped) {
    std::error_code ec;
    if (fs::equivalent(dir, path, ec)) return drive;
  }
  for (const int drive : {2, 3, 4, 5, 0, 1})
    if (!mapped.contains(drive)) return drive;
  return std::nullopt;
}

}  // namespace

std::string resolveStartFile(const std::string& arg,
                             const std::vector<std::pair<int, fs::path>>& drives,
                             StartFile& start) {
  // What the user typed, quoted so that no character of it can steer the terminal.
  const std::string shown = mme::visibleText(arg);
  std::error_code ec;
  const fs::path path = fs::absolute(arg, ec);
  if (ec) return "mme: " + shown + ": " + ec.message();
  start = {};
  if (fs::is_directory(path, ec)) {
    start.directory = path;
  } else {
    const std::optional<std::string> name = textFileName(path);
    if (!name)
      return "mme: " + shown +
             ": a menu file is NAME.TMT (or NAME.TMU, for the NAME.TMT beside it)";
    start.directory = path.parent_path();
    start.dosName = upper(*name);
    if (!fs::is_directory(start.directory, ec))
      return "mme: " + mme::visibleText(start.directory.string()) + ": no such directory";
    if (!pc::isValidDosName(start.dosName))
      return "mme: " + shown + ": not a name the PC can read (at most 8 characters before .TMT)";
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec))
      return "mme: " + shown + ": not a regular file";
    if (upper(path.extension().string()) == ".TMU" &&
        !textFileFound(start.directory, start.dosName))
      return "mme: " + shown + ": no " + start.dosName +
             " beside it (mmetool decompile rebuilds it from the image)";
  }
  const std::optional<int> drive = driveFor(start.directory, drives);
  if (!drive)
    return "mme: no drive from A: to F: is left for " + mme::visibleText(start.directory.string());
  start.drive = *drive;
  return {};
}

}  // namespace term
