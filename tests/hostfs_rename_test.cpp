// The exclusive renames, and the one of a platform without an exclusive rename or hard links:
// they never replace what stands at their target, whatever that is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "hostfs/exclusive_rename.h"
#include "support/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* what;
  void (*make)(const mmetest::TempDir& dir);  // puts something at TO, or nothing
  bool renamed;
};

void PrintTo(const Target& t, std::ostream* os) {
  *os << t.what;
}

const Target kTargets[] = {
    {"nothing", [](const mmetest::TempDir&) {}, true},
    {"a file", [](const mmetest::TempDir& dir) { dir.write("TO", "old"); }, false},
    {"an empty directory",
     [](const mmetest::TempDir& dir) { fs::create_directory(dir.path() / "TO"); }, false},
    {"a dangling link",
     [](const mmetest::TempDir& dir) {
       fs::create_symlink(dir.path() / "nowhere", dir.path() / "TO");
     },
     false},
};

class RenameAfterLookTest : public ::testing::TestWithParam<Target> {};

// Both exclusive renames, the system's and the browser's look first, behave alike.
TEST_P(RenameAfterLookTest, RenamesOnlyOntoNothing) {
  for (const auto rename : {hostfs::renameNoReplace, hostfs::renameAfterLook}) {
    mmetest::TempDir dir;
    dir.write("FROM", "new");
    GetParam().make(dir);
    const bool renamed = rename(dir.path() / "FROM", dir.path() / "TO");
    EXPECT_EQ(renamed, GetParam().renamed);
    EXPECT_EQ(dir.exists("FROM"), !renamed);
    EXPECT_EQ(dir.read(renamed ? "TO" : "FROM"), "new") << "the source stays as it was, or is TO";
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, RenameAfterLookTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(RenameAfterLook, AMissingSourceFails) {
  mmetest::TempDir dir;
  EXPECT_FALSE(hostfs::renameAfterLook(dir.path() / "NONE", dir.path() / "TO"));
  EXPECT_FALSE(dir.exists("TO"));
}

}  // namespace
