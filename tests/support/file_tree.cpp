/*
 * Records a directory tree as a sorted map from relative path to TreeEntry and reports how two
 * such maps differ. A test takes one snapshot() before an operation and one after, then hands both
 * to expectSameTree(), which prints the entries through operator<<. Timestamps are not recorded,
 * so a change in them alone goes unnoticed.
 */
#include "support/file_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace mmetest {

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, const TreeEntry& e) {
  std::string shown;
  // At most 24 bytes are shown, with a dot for each one outside printable ASCII; unsigned char
  // keeps bytes from 0x80 up from turning negative.
  for (unsigned char c : e.content.substr(0, 24))
    shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
  return out << e.kind << " " << std::oct << e.mode << std::dec << " " << e.uid << ":" << e.gid
             << " " << e.content.size() << " bytes \"" << shown << "\"";
}

namespace {

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

FileTree snapshot(const fs::path& root) {
  FileTree tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    // lstat describes a link itself, not its target. An entry it cannot read is left out of the
    // tree.
    if (::lstat(item.path().c_str(), &st) != 0) continue;
    TreeEntry e;
    // The mask drops the file type but keeps setuid, setgid and sticky along with the permission
    // bits.
    e.mode = st.st_mode & 07777;
    e.uid = st.st_uid;
    e.gid = st.st_gid;
    if (S_ISREG(st.st_mode)) {
      e.kind = 'f';
      e.content = fileBytes(item.path());
    } else if (S_ISLNK(st.st_mode)) {
      e.kind = 'l';
      e.content = fs::read_symlink(item.path()).string();
    } else if (S_ISFIFO(st.st_mode)) {
      // A FIFO's content stays empty, since opening one to read would block until a writer came.
      e.kind = 'p';
    } else if (S_ISDIR(st.st_mode)) {
      e.kind = 'd';
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      e.kind = S_ISCHR(st.st_mode) ? 'c' : 'b';
      e.content = std::to_string(st.st_rdev);
    }
    tree[fs::relative(item.path(), root).string()] = e;
  }
  return tree;
}

void expectSameTree(const FileTree& expected, const FileTree& actual) {
  for (const auto& [path, entry] : expected) {
    if (!actual.count(path))
      ADD_FAILURE() << path << " is gone";
    else if (actual.at(path) != entry)
      ADD_FAILURE() << path << " is " << actual.at(path) << ", not " << entry;
  }
  // The first loop cannot see paths that exist only in `actual`, so this second pass looks for
  // them.
  for (const auto& [path, entry] : actual)
    if (!expected.count(path)) ADD_FAILURE() << path << " was left behind: " << entry;
}

}  // namespace mmetest
