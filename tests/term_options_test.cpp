// The host's options, the choice of display and the terminfo colour count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "term/options.h"
#include "term/terminfo.h"

namespace {

using term::ColourMode;
using term::parseOptions;

TEST(TermOptions, GoodOptions) {
  const auto tmp = std::filesystem::temp_directory_path();
  // The value of --drive can be the next argument or follow an equals sign, and the letter can be
  // in either case. Drives are numbered from 0 for A, so "a=" gives 0 and "D=" gives 3.
  const auto r = parseOptions({"--mono", "--drive", "a=" + tmp.string(), "--drive=D=."});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.mono);
  // Stops the test here on a wrong count, because the lines below index the list. Its entries keep
  // the order of the command line.
  ASSERT_EQ(r.options.drives.size(), 2u);
  EXPECT_EQ(r.options.drives[0].first, 0);
  EXPECT_EQ(r.options.drives[0].second, tmp);
  EXPECT_EQ(r.options.drives[1].first, 3);
  EXPECT_TRUE(r.options.drives[1].second.is_absolute()) << "relative to the start, not later";
  EXPECT_TRUE(parseOptions({"--help"}).options.help);
  EXPECT_TRUE(parseOptions({"--version"}).options.version);
  EXPECT_EQ(parseOptions({}).error, "");
  // --try-log is accepted here because --try is given too; the next test has it refused on its
  // own.
  const auto t = parseOptions({"--try", "A.TMU", "--try-log", "a.log", "--mono"});
  ASSERT_EQ(t.error, "");
  EXPECT_EQ(t.options.tryImage, "A.TMU");
  EXPECT_EQ(t.options.tryLog, "a.log");
  EXPECT_TRUE(t.options.mono);
}

TEST(TermOptions, BadOptionsGiveOneLine) {
  // Several entries are one step from a good option: "D:/tmp" has a colon for the equals sign,
  // "1=" has no drive letter, and /dev/null exists but is not a directory. "menu.TMT" is refused
  // only because --try already names an image.
  const std::vector<std::vector<std::string>> kBad = {
      {"--bogus"},
      {"-x"},
      {"one.TMT", "two.TMT"},
      {""},
      {"menu.txt"},
      {"--try", "A.TMU", "menu.TMT"},
      {"--drive"},
      {"--drive", "D"},
      {"--drive", "D:/tmp"},
      {"--drive", "1=/tmp"},
      {"--drive", "D=/no/such/directory"},
      {"--drive", "D=/dev/null"},
      {"--try"},
      {"--try", ""},
      {"--try-log", "a.log"},
      {"--try", "A.TMU", "--try-log"},
  };
  for (const auto& args : kBad) {
    const auto r = parseOptions(args);
    // The label takes the last argument, so a list in kBad must not be empty; an empty command
    // line is a good one anyway.
    EXPECT_NE(r.error, "") << args.back();
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

// The rows show which fact wins: the mono option and a non-empty noColor beat "truecolor", and sty
// without tmux holds it down to 16 colours. With nothing else set, 8 colours are enough for
// Ansi16, while 2 or an absent count (-1) give Monochrome.
TEST(TermOptions, ColourModeFollowsTheOptionsAndTheTerminal) {
  struct {
    // Filled by position, in the order the failure message below prints them. Rows that stop early
    // leave sty and tmux null.
    term::DisplayFacts facts;
    ColourMode mode;
  } const kCases[] = {
      {{false, nullptr, nullptr, 256}, ColourMode::Ansi16},
      {{false, nullptr, "truecolor", 256}, ColourMode::TrueColour},
      {{false, nullptr, "24bit", 256}, ColourMode::TrueColour},
      {{false, nullptr, "yes", 256}, ColourMode::Ansi16},
      {{true, nullptr, "truecolor", 256}, ColourMode::Monochrome},
      {{false, "1", "truecolor", 256}, ColourMode::Monochrome},
      {{false, "", nullptr, 256}, ColourMode::Ansi16},  // NO_COLOR counts when not empty
      {{false, nullptr, nullptr, 8}, ColourMode::Ansi16},
      {{false, nullptr, nullptr, 2}, ColourMode::Monochrome},
      {{false, nullptr, nullptr, -1}, ColourMode::Monochrome},
      // GNU screen has no 24-bit colour, whatever COLORTERM it inherited; under tmux, tmux
      // answers for the colours.
      {{false, nullptr, "truecolor", 256, "4711.pts-1.host"}, ColourMode::Ansi16},
      {{false, nullptr, "truecolor", 256, "4711.pts-1.host", "/tmp/tmux-1000/default,1,0"},
       ColourMode::TrueColour},
      {{true, nullptr, "truecolor", 256, "4711.pts-1.host"}, ColourMode::Monochrome},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(term::chooseColourMode(c.facts), c.mode)
        << c.facts.monoOption << " " << (c.facts.noColor ? c.facts.noColor : "-") << " "
        << (c.facts.colorTerm ? c.facts.colorTerm : "-") << " " << c.facts.terminalColours << " "
        << (c.facts.sty ? c.facts.sty : "-") << " " << (c.facts.tmux ? c.facts.tmux : "-");
}

// `mme FILE`: which folder becomes which drive, and the DOS name the editor loads.
struct StartCase {
  // Also becomes the test's name in GoogleTest, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's folder
  // Numbered from 0 for A: 2 is C and 5 is F.
  int drive;                      // -1: refused
  const char* folder;             // under the test's folder
  // Empty when the argument names a directory, since there is then no file to load.
  const char* dosName;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class TermStartFile : public ::testing::TestWithParam<StartCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so each one gets its own folder tree. IMG.TMU
  // has its text file beside it in lower case, while ALONE.TMU has none.
  TermStartFile() {
    std::filesystem::create_directories(root_ / "sub");
    std::filesystem::create_directories(root_ / "other");
    for (const char* f :
         {"menu.tmt", "sub/IMG.TMU", "sub/img.tmt", "ALONE.TMU", "longmenuname.tmt", "menu.txt"})
      std::ofstream(root_ / f) << "x";
    // A directory with a file's extension: what is on the disk decides, not the name.
    std::filesystem::create_directories(root_ / "dir.tmt");
    // A relative link target is resolved from the folder that holds the link, so "sub" leads to
    // root_/sub wherever the temporary folder lies.
    std::filesystem::create_symlink("sub", root_ / "link");
  }
  // Replaces the first "@" only, which is enough as long as an argument names one folder:
  // "D=@/sub" becomes "D=", the folder's path and "/sub". Arguments without "@" pass unchanged.
  std::string expand(const std::string& arg) const {
    std::string out = arg;
    if (const auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, root_.string());
    return out;
  }
  // Must be declared before root_, which is initialised from it; members are initialised in the
  // order of their declaration.
  mmetest::TempDir dir_;
  const std::filesystem::path root_ = dir_.path();
};

TEST_P(TermStartFile, FolderDriveAndName) {
  const StartCase& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(expand(a));
  const auto r = parseOptions(args);
  // A refused case has no folder or name to compare, so it ends after the check that the error is
  // a single line.
  if (c.drive < 0) {
    EXPECT_NE(r.error, "");
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    return;
  }
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.start.drive, c.drive);
  // Compares the directories themselves and not their spelling, so a start folder reached through
  // "link" still matches "sub".
  EXPECT_TRUE(std::filesystem::equivalent(r.options.start.directory, root_ / c.folder))
      << r.options.start.directory;
  EXPECT_TRUE(r.options.start.directory.is_absolute());
  EXPECT_EQ(r.options.start.dosName, c.dosName);
}

// A folder that --drive maps keeps that drive, even when the option comes after the file.
// Otherwise the folder gets C, or D when C is mapped elsewhere: with "C=@/other", "@/menu.tmt"
// starts on drive 3. With A to F all mapped to another folder, the file is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TermStartFile,
    ::testing::Values(
        StartCase{"AFileIsLoadedFromC", {"@/menu.tmt"}, 2, ".", "MENU.TMT"},
        StartCase{"AnImageMeansItsTextFile", {"@/sub/IMG.TMU"}, 2, "sub", "IMG.TMT"},
        StartCase{"NoExtensionMeansTMT", {"@/menu"}, 2, ".", "MENU.TMT"},
        StartCase{"ANewFileIsNamed", {"@/sub/NEW.TMT"}, 2, "sub", "NEW.TMT"},
        StartCase{"ADirectoryOnly", {"@/sub"}, 2, "sub", ""},
        StartCase{"ADirectoryNamedLikeAFile", {"@/dir.tmt"}, 2, "dir.tmt", ""},
        StartCase{"AMappedFolderKeepsItsDrive",
                  {"--drive", "D=@/sub", "@/sub/IMG.TMU"},
                  3,
                  "sub",
                  "IMG.TMT"},
        StartCase{"ALinkToAMappedFolderIsThatFolder",
                  {"--drive", "E=@/sub", "@/link/img.tmt"},
                  4,
                  "sub",
                  "IMG.TMT"},
        StartCase{
            "MappedAfterTheFileToo", {"@/sub/img.tmt", "--drive", "F=@/sub"}, 5, "sub", "IMG.TMT"},
        StartCase{
            "CTakenElsewhereGivesD", {"--drive", "C=@/other", "@/menu.tmt"}, 3, ".", "MENU.TMT"},
        StartCase{"AnotherExtension", {"@/menu.txt"}, -1, "", ""},
        StartCase{"ALongName", {"@/longmenuname.tmt"}, -1, "", ""},
        StartCase{"AnImageWithoutItsTextFile", {"@/ALONE.TMU"}, -1, "", ""},
        StartCase{"NoSuchFolder", {"@/nowhere/menu.tmt"}, -1, "", ""},
        StartCase{
            "EveryDriveTaken",
            {"--drive", "A=@/other", "--drive", "B=@/other", "--drive", "C=@/other", "--drive",
             "D=@/other", "--drive", "E=@/other", "--drive", "F=@/other", "@/menu.tmt"},
            -1,
            "",
            ""},
        StartCase{"ADashedNameAfterTheEndOfOptions", {"--", "@/menu.tmt"}, 2, ".", "MENU.TMT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A compiled terminfo entry with `numbers` numeric capabilities, max_colors (the 14th) set.
std::string terminfoEntry(int magic, int numbers, int colours, int width) {
  std::string e;
  // Terminfo stores its numbers low byte first: 0432 is 0x011A and is written as 1A 01.
  auto put16 = [&e](int v) {
    e += static_cast<char>(v & 0xFF);
    e += static_cast<char>(v >> 8 & 0xFF);
  };
  const std::string names = "test|a test terminal";
  put16(magic);
  // The stored size counts the terminating NUL: 20 characters of names give 21.
  put16(static_cast<int>(names.size()) + 1);
  put16(3);  // booleans
  put16(numbers);
  // These two are the count of string offsets and the size of the string table; the entry has no
  // strings.
  put16(0);
  put16(0);
  e += names;
  e += '\0';
  e += std::string(3, '\1');
  // The numbers must begin at an even offset. Here 12 bytes of header, 21 of names and 3 booleans
  // make 36, so no padding is added; other names or another count of booleans may need it.
  if (e.size() % 2) e += '\0';
  for (int i = 0; i < numbers; ++i) {
    // Index 13 is the 14th number. The others are -1, which is all FF bytes at either width and
    // marks an absent capability.
    const int v = i == 13 ? colours : -1;
    for (int k = 0; k < width; ++k) e += static_cast<char>(v >> (8 * k) & 0xFF);
  }
  return e;
}

// The magic number goes with the width of the numbers: 0432 with 2 bytes, 01036 with 4. A
// well-formed entry without a colour count gives -1, while data that cannot be read as an entry
// gives nullopt. The cut to 30 bytes ends inside the names, which run from byte 12 to 31.
TEST(TermTerminfo, ReadsMaxColours) {
  EXPECT_EQ(term::terminfoColours(terminfoEntry(0432, 15, 8, 2)), 8);
  EXPECT_EQ(term::terminfoColours(terminfoEntry(01036, 15, 256, 4)), 256);
  EXPECT_EQ(term::terminfoColours(terminfoEntry(0432, 15, -1, 2)), -1);
  EXPECT_EQ(term::terminfoColours(terminfoEntry(0432, 5, 8, 2)), -1) << "too few numbers";
  EXPECT_EQ(term::terminfoColours("not terminfo at all"), std::nullopt);
  EXPECT_EQ(term::terminfoColours(terminfoEntry(0432, 15, 8, 2).substr(0, 30)), std::nullopt);
}

TEST(TermTerminfo, LooksUpTheInstalledDatabase) {
  // The lookup needs a real entry on the machine, so the test is skipped where neither usual place
  // has one.
  if (!std::filesystem::exists("/lib/terminfo/x/xterm-256color") &&
      !std::filesystem::exists("/usr/share/terminfo/x/xterm-256color"))
    GTEST_SKIP() << "no terminfo database";
  EXPECT_EQ(term::lookUpTerminalColours("xterm-256color"), 256);
  EXPECT_EQ(term::lookUpTerminalColours("no-such-terminal-type"), std::nullopt);
  // A name with path parts gives the same answer as an unknown terminal type.
  EXPECT_EQ(term::lookUpTerminalColours("../etc/passwd"), std::nullopt);
}

}  // namespace
