// What `mme FILE` opens: the file's folder as a drive of the PC, made current, and the
// file's DOS name there for the editor to load.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace term {

struct StartFile {
  int drive = 2;                    // 0 = A:; mapped to `directory` and made current
  std::filesystem::path directory;  // absolute
  std::string dosName;              // upper case; empty when a directory was named
};

// NAME.TMT; NAME.TMU, meaning the NAME.TMT beside it; NAME, meaning NAME.TMT; or a directory.
// Relative paths are taken from the working directory. The folder keeps the drive that
// `drives` (the --drive options, in order) gives it; else it becomes C:, or the first of D:,
// E:, F:, A:, B: that no option takes when one took C:. Empty, or an error text of one line.
std::string resolveStartFile(const std::string& arg,
                             const std::vector<std::pair<int, std::filesystem::path>>& drives,
                             StartFile& start);

}  // namespace term
