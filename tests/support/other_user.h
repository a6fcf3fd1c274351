// What a test that runs code as another user needs: that user must be able to reach the
// files, wherever the checkout and the temporary directory lie.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mmetest {

// Why users other than the owner cannot reach `path` (the first directory on the way that
// they may not enter), or nothing when they can.
std::optional<std::string> whyOthersCannotReach(const std::filesystem::path& path);

// A copy of a program in a fresh directory under /tmp that every user may enter and run,
// removed afterwards: the build tree may lie where only its owner can go.
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::filesystem::path& program);
  ~ReachableCopy();
  ReachableCopy(const ReachableCopy&) = delete;
  ReachableCopy& operator=(const ReachableCopy&) = delete;

  // Empty when there is no copy; `problem()` says why.
  const std::filesystem::path& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path dir_, path_;
  std::string problem_;
};

}  // namespace mmetest
