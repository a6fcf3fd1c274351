// `mme FILE` on a pseudo-terminal: the file loaded on the drive of its folder, the terminal's
// title naming it with a mark while it is unsaved, and the user's title given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/pty_session.h"

namespace {

using mmetest::PtySession;
using mmetest::sgrClick;
using mmetest::sgrMove;

const std::string kTitleSave = "\x1b[22;0t";
const std::string kTitleRestore = "\x1b[23;0t";
const std::string kTitleSet = "\x1b]2;";

std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(MME_TEST_DATA) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// mme started with `args` ("@" stands for the folder, which holds the worked example).
class OpenFile {
 public:
  explicit OpenFile(std::vector<std::string> args) : s_(expand(std::move(args))) {}

  PtySession& session() { return s_; }
  const mmetest::TempDir& folder() const { return folder_; }

  void waitText(int row, int col, const std::string& text) {
    ASSERT_TRUE(s_.waitForText(row, col, text));
  }
  void waitZone1(const std::string& text) { waitText(24, 9, text); }
  void waitRowHas(int row, const std::string& text) { ASSERT_TRUE(s_.waitForTextOnRow(row, text)); }
  void waitTitle(const std::string& title) {
    ASSERT_TRUE(s_.waitFor("the title \"" + title + "\"", [&] { return s_.vt.title == title; }))
        << "title: " << s_.vt.title;
  }
  // The user's pointer goes to the cell and clicks there.
  void clickAt(int col, int row) { s_.send(sgrMove(col, row) + sgrClick(col, row)); }

  void addMacro(const std::string& name) {
    s_.send(sgrMove(20, 14));
    waitZone1("Add a New Macro");
    clickAt(20, 14);
    waitRowHas(16, "║ Add New Macro ║");
    clickAt(27, 16);
    waitRowHas(17, "╔══Macro═══╗");
    s_.send(name + "\r");
  }
  void openFileBox() {
    s_.send(sgrMove(57, 1));
    waitZone1("Disk I/O or End of Menu Editing");
    clickAt(57, 1);
    waitText(3, 59, "║ Load  ║");
  }
  // Save under the name the entry box offers, with the File box left open.
  void saveAsOffered() {
    openFileBox();
    clickAt(62, 4);
    waitZone1("Keyin Menu Data File Name (~.TMT)");
    s_.send("\r");
    waitZone1("Are You Sure ? ( L_Btn/YES )");
    clickAt(62, 4);
  }
  void quitFromFileBox() {
    clickAt(62, 6);
    waitZone1("Are You Sure ? ( L_Btn/Yes )");
    clickAt(62, 6);
  }

 private:
  std::vector<std::string> expand(std::vector<std::string> args) const {
    for (std::string& a : args)
      if (const auto at = a.find('@'); at != std::string::npos)
        a.replace(at, 1, folder_.path().string());
    return args;
  }

  mmetest::TempDir folder_ = [] {
    mmetest::TempDir d;
    d.write("example.TMT", fixture("example.TMT"));
    return d;
  }();
  PtySession s_;
};

// The user's title is saved before mme first names the window, and comes back after it last
// did.
void expectTitleGivenBack(const std::string& output) {
  const size_t firstSet = output.find(kTitleSet);
  const size_t lastSet = output.rfind(kTitleSet);
  ASSERT_NE(firstSet, std::string::npos) << "the window was never named";
  const size_t save = output.find(kTitleSave);
  const size_t restore = output.rfind(kTitleRestore);
  ASSERT_NE(save, std::string::npos);
  ASSERT_NE(restore, std::string::npos);
  EXPECT_LT(save, firstSet);
  EXPECT_GT(restore, lastSet);
}

TEST(TermOpenFile, LoadsTheFileAndMarksTheTitleUntilSaved) {
  OpenFile ui({"@/example.TMT"});
  ui.waitText(1, 64, "C:EXAMPLE.TMT");
  ui.waitText(6, 2, "Main");
  ui.waitTitle("mme \u2014 C:EXAMPLE.TMT");

  ui.addMacro("Zed");
  ui.waitTitle("mme \u2014 C:EXAMPLE.TMT *");
  ui.saveAsOffered();
  ui.waitTitle("mme \u2014 C:EXAMPLE.TMT");
  ui.quitFromFileBox();

  const int status = ui.session().waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectTitleGivenBack(ui.session().output);
  mmetest::expectTerminalGivenBack(ui.session());
  EXPECT_NE(ui.folder().read("example.TMT").find("Zed"), std::string::npos)
      << "saved into the very file it loaded";
  EXPECT_TRUE(ui.folder().exists("EXAMPLE.TMU"));
}

TEST(TermOpenFile, TheImageMeansItsTextFileOnTheDriveGivenToTheFolder) {
  OpenFile ui({"--drive", "D=@", "@/EXAMPLE.TMU"});
  ui.waitText(1, 64, "D:EXAMPLE.TMT");
  ui.waitText(6, 2, "Main");
  ui.waitTitle("mme \u2014 D:EXAMPLE.TMT");
  kill(ui.session().pid(), SIGTERM);  // a signal gives the title back as well
  const int status = ui.session().waitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  expectTitleGivenBack(ui.session().output);
}

// A stop gives the user's title back for the shell; going on names the window again.
TEST(TermOpenFile, AStopGivesTheTitleBackAndGoingOnTakesItAgain) {
  OpenFile ui({"@/example.TMT"});
  PtySession& s = ui.session();
  ui.waitTitle("mme \u2014 C:EXAMPLE.TMT");
  kill(s.pid(), SIGTSTP);
  ASSERT_TRUE(s.waitFor("the user's title given back",
                        [&] { return s.output.find(kTitleRestore) != std::string::npos; }));
  // Without a job-control shell the stop is discarded and mme takes the terminal again by
  // itself; with one it waits for SIGCONT. Either way the title is saved again, then set.
  const size_t restoredAt = s.output.find(kTitleRestore);
  EXPECT_GT(restoredAt, s.output.find(kTitleSet));
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.waitFor("the title saved again, then set", [&] {
    const size_t saved = s.output.find(kTitleSave, restoredAt);
    return saved != std::string::npos &&
           s.output.find(kTitleSet + "mme \u2014 C:EXAMPLE.TMT\a", saved) != std::string::npos;
  })) << "the title saved again, then set";
}

TEST(TermOpenFile, ANewNameStartsAnEmptyDocumentOfThatName) {
  OpenFile ui({"@/NEW.TMT"});
  ui.waitText(1, 64, "C:NEW.TMT");
  ui.waitTitle("mme \u2014 C:NEW.TMT");
  EXPECT_EQ(ui.session().vt.rowText(6, 2, 10), std::string(10, ' ')) << "no menu";
  EXPECT_EQ(ui.session().vt.rowText(24, 9, 42), std::string(42, ' ')) << "no message";
  EXPECT_FALSE(ui.folder().exists("NEW.TMT")) << "nothing written before a save";
}

TEST(TermOpenFile, AFolderOnlyChangesTheDrive) {
  OpenFile ui({"--drive", "E=@", "@"});
  ui.waitTitle("mme");
  ui.openFileBox();
  ui.clickAt(62, 3);  // Load lists the folder's files, on E:
  ui.waitText(4, 62, "╓─↑─── E: ───↓─╖");
  ui.waitText(5, 64, " EXAMPLE.TMT");
}

TEST(TermOpenFile, ANameThePcCannotReadIsRefusedBeforeTheTerminalIsTaken) {
  for (const std::string arg :
       {"/tmp/menu.txt", "/no/such/folder/MENU.TMT", "a.TMT b.TMT", "/tmp/muchtoolonganame.tmt"}) {
    const mmetest::ProgramRun r = mmetest::runWithoutTerminal(arg + " 2>&1 >/dev/null");
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << arg;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << arg << ": " << r.output;
  }
}

}  // namespace
