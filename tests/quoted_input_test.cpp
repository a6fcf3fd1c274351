// Every message of mme and mmetool that quotes what the user typed, a path or an argument,
// fed control characters: on the terminal that shows it, the message arrives with them
// escaped, so that it can neither switch screens, clear them nor rename the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/menu_documents.h"
#include "support/pty_session.h"

namespace {

namespace fs = std::filesystem;

// What a terminal acts on: the alternate screen and a clear, a window title, a C1 CSI.
const std::string kScreen = "\x1b[?1049h\x1b[2J";
// An operating system command that sets the window title and is ended by the BEL character.
const std::string kTitle = "\x1b]2;HACKED\x07";
// U+009B in UTF-8. The literal is split because a hex escape takes every hex digit that follows,
// so the 2 would otherwise become part of it.
const std::string kC1 =
    "\xC2\x9B"
    "2J";

std::string fixture(const std::string& name) {
  // The string is built from a range of bytes, so zero bytes inside an image are kept.
  const std::vector<uint8_t> bytes = mmetest::readFixture(name);
  return {bytes.begin(), bytes.end()};
}

struct QuotingCase {
  const char* name;
  // Chooses how the test starts the program: mmetool needs its path put before the arguments, mme
  // does not.
  bool mmetool;  // else mme
  // Plants what the case needs in `dir` and gives the arguments.
  std::function<std::vector<std::string>(const mmetest::TempDir& dir)> args;
  const char* escaped = "\\u001B";  // what the message shows of the first control
  bool succeeds = false;            // a warning, and the command does its work
};

void PrintTo(const QuotingCase& c, std::ostream* os) {
  *os << c.name;
}

std::string at(const mmetest::TempDir& dir, const std::string& name) {
  return (dir.path() / name).string();
}

void makeDirectory(const mmetest::TempDir& dir, const std::string& name) {
  fs::create_directories(dir.path() / name);
}

// The functions in the rows run inside the test, when its directory exists. The control sequences
// hold no slash, so each can stand inside a single file or directory name. A row has to fail for
// the reason in its name, so whatever else the command needs is planted correctly.
const QuotingCase kCases[] = {
    // mme: the file to open.
    {"MmeNameThePcCannotRead", false,
     [](const mmetest::TempDir& d) { return std::vector{at(d, kScreen + ".TMT")}; }},
    {"MmeNoMenuFile", false,
     [](const mmetest::TempDir& d) { return std::vector{at(d, "x" + kTitle + ".txt")}; }},
    {"MmeNoSuchDirectory", false,
     [](const mmetest::TempDir& d) { return std::vector{at(d, "no" + kScreen + "/MENU.TMT")}; }},
    {"MmeNotARegularFile", false,
     [](const mmetest::TempDir& d) {
       // The path exists but is a named pipe, so the refusal has to come from the kind of file and
       // not from its absence.
       makeDirectory(d, "d" + kScreen);
       ::mkfifo(at(d, "d" + kScreen + "/MENU.TMT").c_str(), 0644);
       return std::vector{at(d, "d" + kScreen + "/MENU.TMT")};
     }},
    {"MmeImageWithoutItsTextFile", false,
     [](const mmetest::TempDir& d) {
       makeDirectory(d, "t" + kTitle);
       // The image is a good one, and only the text file beside it is absent, so that absence is
       // what gets reported.
       d.write("t" + kTitle + "/MENU.TMU", fixture("example.TMU"));
       return std::vector{at(d, "t" + kTitle + "/MENU.TMU")};
     }},
    {"MmeNoDriveLeft", false,
     [](const mmetest::TempDir& d) {
       makeDirectory(d, "f" + kScreen);
       std::vector<std::string> args;
       // Six drives, A to F, each get a folder of their own, which leaves no letter for the
       // seventh folder holding the file to open.
       for (const char drive : std::string("ABCDEF")) {
         makeDirectory(d, std::string(1, drive));
         args.insert(args.end(), {"--drive", std::string(1, drive) + "=" + at(d, {drive})});
       }
       args.push_back(at(d, "f" + kScreen + "/MENU.TMT"));
       return args;
     }},
    {"MmeTwoFiles", false,
     [](const mmetest::TempDir& d) {
       // The controls are in the second name, the one that is too many. Neither file has to exist.
       return std::vector{at(d, "A.TMT"), at(d, "B" + kScreen + ".TMT")};
     }},
    {"MmeUnknownOption", false,
     [](const mmetest::TempDir&) { return std::vector<std::string>{"--" + kTitle}; }},
    {"MmeUnknownOptionWithC1", false,
     [](const mmetest::TempDir&) { return std::vector<std::string>{"--x" + kC1}; }, "\\u009B"},
    // mme --drive.
    {"MmeDriveWithoutADirectory", false,
     [](const mmetest::TempDir&) {
       // The argument has no equals sign, so it names no directory, and the message has to quote
       // it whole.
       return std::vector<std::string>{"--drive", "X" + kScreen};
     }},
    {"MmeDriveToNoDirectory", false,
     [](const mmetest::TempDir& d) {
       return std::vector<std::string>{"--drive", "D=" + at(d, "none" + kScreen)};
     }},
    // mme --try and --try-log.
    {"MmeTryAndAFile", false,
     [](const mmetest::TempDir& d) {
       return std::vector<std::string>{"--try", at(d, "A.TMU"), at(d, "M" + kScreen + ".TMT")};
     }},
    {"MmeTryCannotRead", false,
     [](const mmetest::TempDir& d) {
       return std::vector<std::string>{"--try", at(d, "none" + kScreen + ".TMU")};
     }},
    {"MmeTryATextFile", false,
     [](const mmetest::TempDir& d) {
       // Text under an image's ending: the file can be read, and its content is what gets refused.
       d.write("t" + kScreen + ".TMU", fixture("example.TMT"));
       return std::vector<std::string>{"--try", at(d, "t" + kScreen + ".TMU")};
     }},
    {"MmeTryNoImage", false,
     [](const mmetest::TempDir& d) {
       d.write("g" + kTitle + ".TMU", "xyz");
       return std::vector<std::string>{"--try", at(d, "g" + kTitle + ".TMU")};
     }},
    {"MmeTryTooLarge", false,
     [](const mmetest::TempDir& d) {
       // 0x10000 is 65536 bytes, one more than a 16-bit length can express.
       d.write("big" + kScreen + ".TMU", std::string(0x10000, 'x'));
       return std::vector<std::string>{"--try", at(d, "big" + kScreen + ".TMU")};
     }},
    {"MmeTryLogCannotBeWritten", false,
     [](const mmetest::TempDir& d) {
       // The image is good and its name plain, so the controls in the message can come only from
       // the log's path, whose folder does not exist.
       d.write("MENU.TMU", fixture("example.TMU"));
       return std::vector<std::string>{"--try", at(d, "MENU.TMU"), "--try-log",
                                       at(d, "no" + kScreen + "/try.log")};
     }},
    {"MmeTryLogOverTheImage", false,
     [](const mmetest::TempDir& d) {
       // The image and the log are given as the same path, which must be refused although either
       // use alone would work.
       d.write("i" + kScreen + ".TMU", fixture("example.TMU"));
       return std::vector<std::string>{"--try", at(d, "i" + kScreen + ".TMU"), "--try-log",
                                       at(d, "i" + kScreen + ".TMU")};
     }},
    // mmetool: its command line.
    {"MmetoolUnknownCommand", true,
     [](const mmetest::TempDir&) { return std::vector<std::string>{"frob" + kTitle}; }},
    {"MmetoolUnknownOption", true,
     [](const mmetest::TempDir&) {
       // The leading dash makes this an option, and the known command before it gets the parsing
       // that far.
       return std::vector<std::string>{"compile", "-" + kScreen};
     }},
    // mmetool: its inputs and outputs.
    {"MmetoolCannotOpen", true,
     [](const mmetest::TempDir& d) {
       return std::vector<std::string>{"dump", at(d, "none" + kScreen + ".TMU")};
     }},
    {"MmetoolWrongKind", true,
     [](const mmetest::TempDir& d) {
       // An image under the text file's ending, the reverse of the text passed to mme as an image.
       d.write("img" + kScreen + ".TMT", fixture("example.TMU"));
       return std::vector<std::string>{"compile", at(d, "img" + kScreen + ".TMT")};
     }},
    {"MmetoolNotAnImage", true,
     [](const mmetest::TempDir& d) {
       d.write("g" + kScreen + ".TMU", "xyz");
       return std::vector<std::string>{"dump", at(d, "g" + kScreen + ".TMU")};
     }},
    {"MmetoolCannotDecompile", true,
     [](const mmetest::TempDir& d) {
       d.write("g" + kTitle + ".TMU", "xyz");
       return std::vector<std::string>{"decompile", at(d, "g" + kTitle + ".TMU")};
     }},
    {"MmetoolDecompileOutputExists", true,
     [](const mmetest::TempDir& d) {
       d.write("e" + kScreen + ".TMU", fixture("example.TMU"));
       d.write("e" + kScreen + ".TMT", "mine");
       return std::vector<std::string>{"decompile", at(d, "e" + kScreen + ".TMU")};
     }},
    {"MmetoolSourceError", true,
     [](const mmetest::TempDir& d) {
       d.write("s" + kScreen + ".mms", "zz\n");
       return std::vector<std::string>{"import", at(d, "s" + kScreen + ".mms")};
     }},
    {"MmetoolMovedPopUpWarning", true,
     [](const mmetest::TempDir& d) {
       std::string source = fixture("example.mms");
       // The search has to find this exact text in the fixture; if the fixture changes, replace
       // throws out_of_range and the test fails. At 79 24 the pop-up starts in the last cell of an
       // 80 by 25 screen, so it has to be moved, and the warning quotes the source's name.
       const std::string placed = "menu \"Main\" at 30 12";
       source.replace(source.find(placed), placed.size(), "menu \"Main\" at 79 24");
       d.write("w" + kScreen + ".mms", source);
       // The output has a plain name, so the escaped controls in the message come from the input.
       return std::vector<std::string>{"import", "-o", at(d, "out.TMT"),
                                       at(d, "w" + kScreen + ".mms")};
     },
     "\\u001B", true},
    {"MmetoolOverItsOwnInput", true,
     [](const mmetest::TempDir& d) {
       // Input and output are the same file, and the message has to quote that path.
       d.write("o" + kScreen + ".TMT", fixture("example.TMT"));
       return std::vector<std::string>{"format", "-o", at(d, "o" + kScreen + ".TMT"),
                                       at(d, "o" + kScreen + ".TMT")};
     }},
    {"MmetoolCannotWrite", true,
     [](const mmetest::TempDir& d) {
       // The input is good, and the output's folder does not exist, so the failure comes at the
       // writing.
       d.write("MENU.TMT", fixture("example.TMT"));
       return std::vector<std::string>{"compile", "-o", at(d, "no" + kTitle + "/x.TMU"),
                                       at(d, "MENU.TMT")};
     }},
};

// A byte a terminal acts on, outside the line ends the pseudo-terminal writes.
bool hasControl(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Plain char may be signed, and then 0xC2 would be negative and pass for a value below 0x20.
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F) return true;
    // After the last byte, zero stands for the next one, so a final 0xC2 is not taken for a
    // control and nothing is read past the end.
    const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F. From C2 A0 on, the characters are printable
    // and must not be reported.
    if (b == 0xC2 && next >= 0x80 && next <= 0x9F) return true;
  }
  return false;
}

class QuotedInput : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(QuotedInput, ArrivesEscaped) {
  const QuotingCase& c = GetParam();
  const mmetest::TempDir dir;
  // This also plants the files, so it has to run before the program starts. The directory is
  // declared first and so outlives the session.
  std::vector<std::string> args = c.args(dir);
  if (c.mmetool) args.insert(args.begin(), MME_BIN_DIR "/mmetool");
  // One branch runs, so the arguments are moved once; they must not be used after this.
  // OtherProgram marks a list that begins with the program's own path.
  const auto session =
      c.mmetool ? std::make_unique<mmetest::PtySession>(mmetest::OtherProgram(std::move(args)))
                : std::make_unique<mmetest::PtySession>(std::move(args));
  const int status = session->waitForExit();
  // The exit status has a meaning only after a normal exit, so a death by signal stops the test
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  // Compares two truths: a warning must leave status 0, and any other case must leave a status
  // that is not 0.
  EXPECT_EQ(WEXITSTATUS(status) == 0, c.succeeds) << session->output;
  EXPECT_FALSE(hasControl(session->output)) << session->output;
  // The check above would also pass for a program that printed nothing or left the name out.
  // Finding the escape proves that the text was quoted.
  EXPECT_NE(session->output.find(c.escaped), std::string::npos) << session->output;
}

INSTANTIATE_TEST_SUITE_P(Messages, QuotedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
