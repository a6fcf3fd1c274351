// DOS file names and search patterns from the input, through every file operation of the
// virtual disk on a drive of its own: nothing is ever created, written or removed outside
// the drive's directory, the names a search lists are DOS names, and a save's temporary
// files never outlive it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/disk.h"

namespace fs = std::filesystem;

namespace {

// A root of this process's own, holding the drive's directory and a file beside it.
struct Tree {
  Tree() {
    char pattern[] = "/tmp/fuzz-dos-names-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    drive = root / "drive";
    fs::create_directory(drive);
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root, drive;
};

// Takes bytes up to a 0 or `limit` bytes as a name.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string name() {
    std::string s;
    while (more() && s.size() < 16) {
      const uint8_t c = byte();
      if (c == 0) break;
      s += static_cast<char>(c);
    }
    return s;
  }
};

void checkListing(pc::Disk& disk, const std::string& pattern) {
  uint8_t area[pc::kDtaSize];
  for (int rc = disk.findFirst(area, pattern.c_str(), 0); rc == 0; rc = disk.findNext()) {
    const std::string found(reinterpret_cast<const char*>(area + pc::kDtaNameOffset));
    if (!pc::isValidDosName(found) || !pc::dosPatternMatches(pattern, found)) std::abort();
    for (char c : found)
      if (c >= 'a' && c <= 'z') std::abort();
  }
}

// Only the drive's directory stands in the root, and nothing but DOS names in it once the
// operations are over.
void checkTree(const Tree& tree) {
  for (const auto& e : fs::directory_iterator(tree.root))
    if (e.path() != tree.drive) std::abort();
  for (const auto& e : fs::directory_iterator(tree.drive))
    if (!pc::isValidDosName(e.path().filename().string())) std::abort();
}

// One operation on the drive, chosen by the input; the handles it leaves open are kept.
void runOperation(pc::Disk& disk, Input& in, std::vector<int>& handles,
                  std::vector<int>& replacements) {
  const uint8_t op = in.byte() % 6;
  if (op == 0) {
    const int h = disk.open(in.name().c_str());
    char buffer[8];
    if (h >= 0) disk.read(h, buffer, sizeof buffer), handles.push_back(h);
  } else if (op == 1) {
    const int h = disk.createReplacement(in.name().c_str());
    if (h >= 0) disk.write(h, "new", 3), replacements.push_back(h);
  } else if (op == 2) {
    for (int h : replacements) disk.close(h);
    disk.commitReplacements(replacements);
    replacements.clear();
  } else if (op == 3) {
    if (!replacements.empty())
      disk.discardReplacement(replacements.back()), replacements.pop_back();
  } else if (op == 4) {
    checkListing(disk, in.name());
  } else {
    for (int h : handles) disk.close(h);
    handles.clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Tree tree;  // one scratch directory for the whole run
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(tree.drive)) fs::remove_all(e.path(), ec);
  {
    pc::Disk disk;
    disk.mapDrive(2, tree.drive);
    Input in{data, size};
    std::vector<int> handles;
    std::vector<int> replacements;
    for (int steps = 0; in.more() && steps < 64; ++steps)
      runOperation(disk, in, handles, replacements);
    for (int h : replacements) disk.discardReplacement(h);
    for (int h : handles) disk.close(h);
  }
  checkTree(tree);
  return 0;
}
