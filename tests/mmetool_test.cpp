// mmetool from the command line: its files, its output, its messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"

namespace {

// status is the exit code as the shell hands it on, or -1 when the shell itself did not exit
// normally, a value that no exit code can have. out and err are copies taken after the run, so
// they stay good when a later run overwrites the capture files.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

class MmetoolTest : public ::testing::Test {
 protected:
  MmetoolTest() {
    dir.write("MENU.TMT", fixture("example.TMT"));
    dir.write("MENU_IMG.TMU", fixture("example.TMU"));
  }

  static std::string fixture(const std::string& name) {
    // Building the string from an iterator range keeps its full length, so NUL bytes inside the
    // image survive. A string made from a char pointer would end at the first of them.
    const std::vector<uint8_t> bytes = mmetest::readFixture(name);
    return {bytes.begin(), bytes.end()};
  }

  // Runs mmetool in the test's directory with `args`.
  ToolRun mmetool(const std::string& args) const {
    // The command goes through the shell: cd makes the file names in args relative to the test's
    // directory, and the quotes allow spaces in both paths. args itself is pasted in unquoted, so
    // the shell splits it into words and runs any $(printf ...) in it, which
    // MessagesQuoteControlsEscaped needs. The redirections belong to mmetool alone, and each run
    // truncates both capture files.
    const std::string command = "cd '" + dir.path().string() + "' && '" MME_BIN_DIR "/mmetool' " +
                                args + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    // WEXITSTATUS has a meaning only when WIFEXITED holds, hence the test before it.
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.read("stdout.txt"),
                dir.read("stderr.txt")};
    return run;
  }

  mmetest::TempDir dir;
};

TEST_F(MmetoolTest, CompileWritesTheImageBesideTheTextFile) {
  const ToolRun run = mmetool("compile MENU.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Without -o the output keeps the stem and changes the extension, so MENU.TMT gives MENU.TMU.
  // The comparison is byte for byte.
  EXPECT_EQ(dir.read("MENU.TMU"), fixture("example.TMU"));
}

TEST_F(MmetoolTest, CompileWritesWhereOutSays) {
  const ToolRun run = mmetool("compile -o other.bin MENU.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("other.bin"), fixture("example.TMU"));
  // -o replaces the default name; the image must not be written to both places.
  EXPECT_FALSE(dir.exists("MENU.TMU"));
}

TEST_F(MmetoolTest, FormatWritesTheTextFileAsSaveDoes) {
  ToolRun run = mmetool("format MENU.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, fixture("example.TMT"));
  // Here -o follows the file name, while the compile test puts it first: both orders have to
  // parse. With -o the text goes to the file and stdout stays empty.
  run = mmetool("format MENU.TMT -o again.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.read("again.TMT"), fixture("example.TMT"));
}

TEST_F(MmetoolTest, DumpListsTheImage) {
  const ToolRun run = mmetool("dump MENU_IMG.TMU");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, fixture("example.dump.txt"));
}

TEST_F(MmetoolTest, CompileOfATooLargeMenuFailsWithTheEditorsMessage) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  // 4100 keys in one macro are already more than the 4096 of the 4K limit, before anything else in
  // the image is counted.
  mmetest::setKeys(mmetest::addMacro(doc, "Long")->seq, std::vector<int>(4100, 'a'));
  mme::layoutImage(doc);
  dir.write("BIG.TMT", mme::menuTextBytes(doc));
  // Writing the text file sets no such limit, so the document reaches mmetool whole and it is
  // compile that refuses it.
  const ToolRun run = mmetool("compile BIG.TMT");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("MENU DATA TOO LARGE (>4K), CANNOT SAVE"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.exists("BIG.TMU"));
}

TEST_F(MmetoolTest, BadFilesFailWithAMessageAndNoOutput) {
  dir.write("BAD.TMT", " 5 10  0 0 ");
  // The cut after 100 bytes is what the dump case below reports as offset 100, the place where the
  // data ran out.
  dir.write("BAD.TMU", fixture("example.TMU").substr(0, 100));
  // message is looked for as a part of stderr, so the text around it is free. noOutput is null for
  // dump, which is given no output file here.
  const struct {
    const char* args;
    const char* message;
    const char* noOutput;  // a file that must not appear
  } cases[] = {
      {"compile -o BAD.out BAD.TMT", "Disk I/O Error - File (~.TMT) Error", "BAD.out"},
      {"format BAD.TMT -o out.TMT", "Disk I/O Error - File (~.TMT) Error", "out.TMT"},
      {"compile MISSING.TMT", "Disk I/O Error ( Cannot Open ~.TMT File )", "MISSING.TMU"},
      {"dump BAD.TMU", "offset 100: the image ends inside a mouse-state block", nullptr},
      {"dump MISSING.TMU", "cannot open", nullptr},
  };
  for (const auto& c : cases) {
    const ToolRun run = mmetool(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    // For dump this also means that no part of the listing is printed before the damage is found.
    EXPECT_EQ(run.out, "") << c.args;
    // The null has to be kept from dir.exists, which needs a name.
    if (c.noOutput != nullptr) {
      EXPECT_FALSE(dir.exists(c.noOutput)) << c.args;
    }
  }
  // A failed compile leaves an existing output file as it was.
  dir.write("BAD.TMU", "old");
  // No -o this time, so the default output is BAD.TMU, the file just filled with "old". Opening it
  // for writing before the input was accepted would have emptied it.
  EXPECT_EQ(mmetool("compile BAD.TMT").status, 1);
  EXPECT_EQ(dir.read("BAD.TMU"), "old");
}

TEST_F(MmetoolTest, UsageErrorsGiveOneLineAndExitTwo) {
  // In turn: no command, an unknown one, no file, two files, -o without a value, -o twice, -o for
  // a command that takes none, an unknown option, and words after --help, followed by the same
  // mistakes with the newer commands. The files named need not exist, since the command line is
  // refused first.
  for (const char* args :
       {"", "frobnicate MENU.TMT", "compile", "compile MENU.TMT MORE.TMT", "compile -o",
        "compile -o a -o b MENU.TMT", "dump -o x MENU_IMG.TMU", "format --bogus MENU.TMT",
        "--help extra", "check -o x MENU.TMT", "import", "decompile a.TMU b.TMU", "export -o"}) {
    const ToolRun run = mmetool(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    // This has to stop the test: for an empty string find gives npos and size() - 1 wraps round to
    // the same value, so the one-line check below would pass with no message at all.
    ASSERT_FALSE(run.err.empty()) << args;
    // The first line feed is also the last character, which means exactly one line, properly
    // ended.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << args << ": " << run.err;
  }
}

TEST_F(MmetoolTest, HelpAndVersion) {
  ToolRun run = mmetool("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("mmetool compile [-o OUT] FILE.TMT"), std::string::npos);
  EXPECT_NE(run.out.find("mmetool(1)"), std::string::npos);
  run = mmetool("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "mmetool 1.30\n");
  EXPECT_EQ(mmetool("-h").out, mmetool("--help").out);
}

// COMMAND --help or -h, wherever it stands after the command, is that command's usage alone.
TEST_F(MmetoolTest, EachCommandTellsItsOwnUsage) {
  // Help wins over the rest of the line: dump -h answers although MISSING.TMU does not exist. The
  // blank at the end of some usages pins that the file name ends there, so "FILE.TMU " would not
  // match a longer name.
  const struct {
    const char* args;
    const char* usage;
  } cases[] = {
      {"compile --help", "usage: mmetool compile [-o OUT] FILE.TMT    write the compiled image"},
      {"compile -h", "usage: mmetool compile [-o OUT] FILE.TMT    write the compiled image"},
      {"format MENU.TMT --help", "usage: mmetool format [-o OUT] FILE.TMT"},
      {"dump -h MISSING.TMU", "usage: mmetool dump FILE.TMU "},
      {"export --help", "usage: mmetool export [-o OUT] FILE.TMT"},
      {"import -h", "usage: mmetool import [-o OUT] FILE "},
      {"decompile --help", "usage: mmetool decompile [-o OUT] FILE.TMU"},
      {"check --help", "usage: mmetool check FILE.TMT "},
  };
  for (const auto& c : cases) {
    const ToolRun run = mmetool(c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    // Position 0 means that the output starts with the usage, with no heading before it.
    EXPECT_EQ(run.out.find(c.usage), 0u) << c.args << ": " << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2)
        << "its line and the manual's: " << run.out;
    EXPECT_EQ(run.err, "") << c.args;
  }
  EXPECT_FALSE(dir.exists("MENU.TMU")) << "help does nothing else";
}

// Both directions are compared with stored files, so export and import cannot drift together
// unnoticed, as they could if the test only checked that import undoes export.
TEST_F(MmetoolTest, ExportWritesTheSourceAndImportTheTextFileBack) {
  ToolRun run = mmetool("export MENU.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, fixture("example.mms"));
  run = mmetool("export -o menu.mms MENU.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The default output is the stem with .TMT, here menu.TMT, which differs from the fixture's
  // MENU.TMT in case alone.
  run = mmetool("import menu.mms");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("menu.TMT"), fixture("example.TMT"));
  run = mmetool("import -o other.TMT menu.mms");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("other.TMT"), fixture("example.TMT"));
}

// The source said where a pop-up stands: when the layout moves it, import says so and goes on.
TEST_F(MmetoolTest, ImportWarnsOfAPopUpMovedOntoTheScreen) {
  // Menu 2 starts in the last corner of an 80 by 25 screen counted from 0, so its box cannot fit.
  // At 50 20 it has 30 columns and 5 rows up to the edges. Main at 30 12 fits and must not be
  // mentioned.
  dir.write("far.mms",
            "menu \"Main\" at 30 12\noption \"Save\"\n"
            "menu \"Far\" at 79 24\noption \"A long option title here\"\n");
  ToolRun run = mmetool("import far.mms");
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole of stderr is compared, so a second warning would fail the test. Exit code 0 above
  // shows that a warning is no error.
  EXPECT_EQ(run.err,
            "mmetool: far.mms: warning: menu 2 \"Far\" at 79 24 is moved to 50 20 to stay "
            "on the screen\n");
  ASSERT_TRUE(dir.exists("far.TMT"));
  // The text file holds the corrected place, not the one the source asked for.
  EXPECT_NE(dir.read("far.TMT").find("T :Far\t 7 1 50 20 "), std::string::npos);
  dir.write("menu.mms", mmetool("export MENU.TMT").out);
  run = mmetool("import -o again.TMT menu.mms");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "") << "a pop-up that stays where it is is not told of";
}

TEST_F(MmetoolTest, ImportErrorsNameLineAndColumnAndWriteNothing) {
  dir.write("bad.mms", fixture("example.mms") + "macro \"M\" [F13]\n");
  ToolRun run = mmetool("import bad.mms");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mmetool: bad.mms: line 23, column 11: unknown key name [F13]\n");
  EXPECT_FALSE(dir.exists("bad.TMT"));
  // Source text under a .TMT name makes the default output the same file as the input. Import must
  // notice this before it opens the output, or the source would be lost.
  dir.write("src.TMT", fixture("example.mms"));
  run = mmetool("import src.TMT");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("import would write over its own input; give -o"), std::string::npos)
      << run.err;
  EXPECT_EQ(dir.read("src.TMT"), fixture("example.mms"));
}

// Names and source text are quoted with their controls escaped: a message cannot steer the
// terminal that shows it.
TEST_F(MmetoolTest, MessagesQuoteControlsEscaped) {
  // The literal is split after \x9B because a hex escape takes in all hex digits that follow, and
  // "31" would become part of it. C2 9B is U+009B, a control that needs no ESC byte before it.
  dir.write("bad\x1B[31m.mms",
            "zz\xC2\x9B"
            "31m\n");
  const struct {
    const char* args;
    std::string err;
  } cases[] = {
      {"import \"$(printf 'bad\\033[31m.mms')\"",
       "mmetool: bad\\u001B[31m.mms: line 1, column 1: unknown statement zz\\u009B31m (mouse, "
       "macro, menu, option, keys, follow or own is expected)\n"},
      {"\"$(printf 'frob\\033]0;x\\007')\"",
       "mmetool: unknown command 'frob\\u001B]0;x\\u0007' (try 'mmetool --help')\n"},
      {"dump \"$(printf 'no\\302\\235such.TMU')\"",
       "mmetool: no\\u009Dsuch.TMU: cannot open (No such file or directory)\n"},
      {"decompile \"$(printf 'x\\377.TMU')\"",
       "mmetool: x\\xFF.TMU: cannot open (No such file or directory)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = mmetool(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

TEST_F(MmetoolTest, DecompileRebuildsTheTextFileOfAnImage) {
  ToolRun run = mmetool("decompile MENU_IMG.TMU");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("MENU_IMG.TMT"), fixture("example.TMT"));
  // An existing text file is not written over without -o.
  dir.write("MENU_IMG.TMT", "mine");
  // The file now holds "mine", so this run differs from the first one only in that the output
  // exists.
  run = mmetool("decompile MENU_IMG.TMU");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("MENU_IMG.TMT exists; decompile does not write over it (give -o)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.read("MENU_IMG.TMT"), "mine");
  // Naming the file with -o is the consent to replace it, even when it is the default name.
  run = mmetool("decompile -o MENU_IMG.TMT MENU_IMG.TMU");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("MENU_IMG.TMT"), fixture("example.TMT"));
  dir.write("CUT.TMU", fixture("example.TMU").substr(0, 100));
  run = mmetool("decompile CUT.TMU");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "mmetool: CUT.TMU: cannot decompile: offset 100: the image ends inside a "
            "mouse-state block\n");
  EXPECT_FALSE(dir.exists("CUT.TMT"));
}

TEST_F(MmetoolTest, CheckListsWhatLoadWouldCorrectAndExitsOneThen) {
  ToolRun run = mmetool("check MENU.TMT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // A text editor that drops the CRs: the Enter key of option Quit goes with them.
  std::string text = fixture("example.TMT");
  // Line ends in this file are LF CR, so this leaves the bare LFs. It also removes a CR that is
  // not a line end but key data, which makes that option's data one byte short and gives the
  // second finding.
  std::erase(text, '\r');
  dir.write("NOCR.TMT", text);
  run = mmetool("check NOCR.TMT");
  EXPECT_EQ(run.status, 1);
  // Three places are named and the rest counted: 3 + 14 = 17.
  EXPECT_NE(run.out.find("offset 46, line 1: a line end LF without its CR (17 times, on lines 1, "
                         "2, 3 and 14 more)\n"),
            std::string::npos)
      << "one line for them all: " << run.out;
  EXPECT_NE(run.out.find("offset 185, line 16: the key data of option 2 of menu 1 does not end "
                         "with S here"),
            std::string::npos)
      << run.out;
  // " 5 10" fills offsets 0 to 4, so the macro count, 0, is reported at offset 5. The last line
  // tells that Load would not correct this file but refuse it.
  dir.write("BAD.TMT", " 5 10  0 0 ");
  run = mmetool("check BAD.TMT");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "offset 5: the file holds 0 macros; the four reserved ones are always there\n"
            "Load refuses this file: Disk I/O Error - File (~.TMT) Error\n");
}

// As diff and grep: 1 is for findings, 2 for a file that cannot be checked at all.
TEST_F(MmetoolTest, CheckExitsTwoWhenItCannotCheck) {
  // One byte above the limit, the smallest file that is too big.
  dir.write("BIG.TMT", std::string(mme::kMaxTextFileSize + 1, ' '));
  for (const char* args : {"check MISSING.TMT", "check MENU_IMG.TMU", "check BIG.TMT", "check .",
                           "check", "check -x MENU.TMT"}) {
    const ToolRun run = mmetool(args);
    EXPECT_EQ(run.status, 2) << args;
    // Stdout carries findings alone; trouble goes to stderr, so a script can tell the two apart by
    // stream as well as by code.
    EXPECT_EQ(run.out, "") << args;
    EXPECT_NE(run.err, "") << args;
  }
}

// Findings of the same text are one line wherever they stand; in a file without line ends
// their places are offsets.
TEST_F(MmetoolTest, CheckTellsIdenticalFindingsOnce) {
  std::string text = fixture("example.TMT");
  // Without any LF the file has no lines to number. The CRs remain, and each is reported at its
  // own offset.
  std::erase(text, '\n');
  dir.write("CRS.TMT", text);
  ToolRun run = mmetool("check CRS.TMT");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "offset 46: a CR without the LF before it (17 times, at offsets 46, 57, 62 and 14 "
            "more)\n");
  // Two and three of a kind are listed whole.
  text = fixture("example.TMT");
  // The changes add up, one more per pass. A swapped line end no longer matches the search, so the
  // next pass finds the next one, and since two bytes replace two, the offsets do not move. The
  // first pass has a single finding and thus no count.
  for (int i = 0; i < 3; ++i) {
    text.replace(text.find("\n\r T :"), 2, "\r\n");
    dir.write("SWAPPED.TMT", text);
    run = mmetool("check SWAPPED.TMT");
    EXPECT_EQ(run.status, 1);
    const char* expected[] = {"offset 46, line 1: a line end CR LF where the file has LF CR\n",
                              "offset 46, line 1: a line end CR LF where the file has LF CR (2 "
                              "times, on lines 1 and 3)\n",
                              "offset 46, line 1: a line end CR LF where the file has LF CR (3 "
                              "times, on lines 1, 3 and 5)\n"};
    EXPECT_EQ(run.out, expected[i]);
  }
}

TEST_F(MmetoolTest, TheWrongKindOfFileIsNamed) {
  const std::string image =
      "MENU_IMG.TMU looks like a compiled menu image; this command reads "
      "menu text files (.TMT)\n";
  const std::string text =
      "MENU.TMT looks like a menu text file; this command reads compiled "
      "menu images (.TMU)\n";
  // The commands that would write a default file get -o x.TMU or x.TMT, so one check at the end
  // covers them.
  const struct {
    const char* args;
    std::string message;
  } cases[] = {
      {"format MENU_IMG.TMU", image},
      {"compile -o x.TMU MENU_IMG.TMU", image},
      {"export MENU_IMG.TMU", image},
      {"check MENU_IMG.TMU", image},
      {"dump MENU.TMT", text},
      {"decompile -o x.TMT MENU.TMT", text},
      {"import -o x.TMT MENU.TMT",
       "MENU.TMT looks like a menu text file; this command reads menu "
       "source (as mmetool export writes it)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = mmetool(c.args);
    // check keeps 1 for its findings; a file it cannot check is trouble.
    EXPECT_EQ(run.status, std::string(c.args).starts_with("check") ? 2 : 1) << c.args;
    // The message is the whole of stderr: the kind of file is named instead of a parse error, not
    // in addition to it.
    EXPECT_EQ(run.err, "mmetool: " + c.message) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_FALSE(dir.exists("x.TMU") || dir.exists("x.TMT")) << c.args;
  }
}

}  // namespace
