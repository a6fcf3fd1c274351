// Every entry of a directory tree as lstat and its bytes show it, for comparing a whole
// tree before and after an operation.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace mmetest {

struct TreeEntry {
  char kind = '?';      // f file, l link, p FIFO, d directory, c or b a device
  std::string content;  // a file's bytes, a link's target
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  bool operator==(const TreeEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TreeEntry& e);

// By path relative to `root`; links are not followed.
using FileTree = std::map<std::string, TreeEntry>;
FileTree snapshot(const std::filesystem::path& root);

// Adds a failure for every entry that differs between `expected` and `actual`.
void expectSameTree(const FileTree& expected, const FileTree& actual);

}  // namespace mmetest
