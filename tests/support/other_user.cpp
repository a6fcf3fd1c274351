/*
 * Finds out whether other users can reach a file, and makes a copy of a program that they can
 * reach and run. ReachableCopy ends with either path_ or problem_ set, and its destructor removes
 * the directory in both cases.
 */
#include "support/other_user.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace mmetest {

namespace fs = std::filesystem;

std::optional<std::string> whyOthersCannotReach(const fs::path& path) {
  const fs::path absolute = fs::absolute(path);
  // Walks from the file's directory up to the root, which is itself checked before the loop ends.
  // The file's own permissions are not looked at.
  for (fs::path dir = absolute.parent_path();; dir = dir.parent_path()) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return dir.string() + ": " + std::strerror(errno);
    if ((st.st_mode & S_IXOTH) == 0) return "other users cannot enter " + dir.string();
    if (dir == dir.root_path()) return std::nullopt;
  }
}

ReachableCopy::ReachableCopy(const fs::path& program) {
  std::string pattern = "/tmp/mme-copy-XXXXXX";
  // mkdtemp replaces the X characters in place, so `pattern` holds the real directory name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = std::string("no directory under /tmp: ") + std::strerror(errno);
    return;
  }
  dir_ = pattern;
  const fs::path copy = dir_ / program.filename();
  std::error_code error;
  fs::copy_file(program, copy, error);
  // mkdtemp creates the directory for its owner alone, so without this chmod no other user could
  // enter it.
  if (error || ::chmod(dir_.c_str(), 0755) != 0 || ::chmod(copy.c_str(), 0755) != 0) {
    problem_ = "cannot copy " + program.string() + " under /tmp";
    return;
  }
  if (auto why = whyOthersCannotReach(copy)) {
    problem_ = *why;
    return;
  }
  path_ = copy;
}

ReachableCopy::~ReachableCopy() {
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

}  // namespace mmetest
