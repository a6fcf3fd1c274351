// The journal of unsaved work on a pseudo-terminal: whatever ends mme (a closed window's
// SIGHUP, SIGTERM, Ctrl+C twice, a crash's SIGKILL), the next start for the same folder or
// file brings the work back, marked unsaved; Quit gives it up, a save brings it up to date;
// two runs on one folder each keep their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/pty_session.h"

namespace {

namespace fs = std::filesystem;
using mmetest::PtySession;
using mmetest::sgrClick;
using mmetest::sgrMove;

const std::string kBroughtBack = "Unsaved Work Brought Back, Not Yet Saved";

std::string fixture(const std::string& name) {
  std::ifstream in(fs::path(MME_TEST_DATA) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The journals in the state folder (their file names).
std::vector<std::string> journals(const fs::path& stateHome) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(stateHome / "mme", ec))
    names.push_back(e.path().filename().string());
  std::erase_if(names, [](const std::string& n) { return !n.ends_with(".journal"); });
  return names;
}

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One run of mme with its state in `stateHome`; `args` with "@" for the drive's folder.
class EditorRun {
 public:
  EditorRun(const fs::path& folder, const fs::path& stateHome, std::vector<std::string> args)
      : s_(expand(std::move(args), folder), {"XDG_STATE_HOME=" + stateHome.string()}) {}

  PtySession& session() { return s_; }
  void waitText(int row, int col, const std::string& text) {
    ASSERT_TRUE(s_.waitForText(row, col, text));
  }
  void waitZone1(const std::string& text) { waitText(24, 9, text); }
  void waitRowHas(int row, const std::string& text) { ASSERT_TRUE(s_.waitForTextOnRow(row, text)); }
  void waitTitle(const std::string& title) {
    ASSERT_TRUE(s_.waitFor("the title \"" + title + "\"", [&] { return s_.vt.title == title; }))
        << "title: " << s_.vt.title;
  }
  void waitStarted() { waitText(1, 57, "File"); }
  void clickAt(int col, int row) { s_.send(sgrMove(col, row) + sgrClick(col, row)); }

  // A macro added by the Macro List panel; it shows on the panel's row 16 or below.
  void addMacro(const std::string& name) {
    s_.send(sgrMove(20, 14));
    waitZone1("Add a New Macro");
    clickAt(20, 14);
    waitRowHas(16, "║ Add New Macro ║");
    clickAt(27, 16);
    waitRowHas(17, "╔══Macro═══╗");
    s_.send(name + "\r");
    ASSERT_TRUE(s_.waitFor("the macro " + name + " listed", [&] { return listed(name); }));
    s_.send(sgrMove(70, 23));  // off the panel: its box is closed
  }
  bool listed(const std::string& name) {
    for (int row = 14; row <= 20; ++row)
      if (s_.vt.rowText(row, 1, 45).find(" " + name + " ") != std::string::npos) return true;
    return false;
  }
  void openFileBox() {
    s_.send(sgrMove(57, 1));
    waitZone1("Disk I/O or End of Menu Editing");
    clickAt(57, 1);
    waitText(3, 59, "║ Load  ║");
  }
  void save(const std::string& typed) {
    openFileBox();
    clickAt(62, 4);
    waitZone1("Keyin Menu Data File Name (~.TMT)");
    s_.send(typed + "\r");
    waitZone1("Are You Sure ? ( L_Btn/YES )");
    clickAt(62, 4);
    waitText(4, 59, "║ Save  ║");
    s_.send(sgrClick(62, 4, 2));  // a right click closes the File box
    waitText(3, 59, "");
  }
  void quit() {
    openFileBox();
    clickAt(62, 6);
    waitZone1("Are You Sure ? ( L_Btn/Yes )");
    clickAt(62, 6);
  }

 private:
  static std::vector<std::string> expand(std::vector<std::string> args, const fs::path& folder) {
    for (std::string& a : args)
      if (const auto at = a.find('@'); at != std::string::npos) a.replace(at, 1, folder.string());
    return args;
  }

  PtySession s_;
};

struct Ending {
  const char* name;
  int signal;  // 0: Ctrl+C twice
  bool crash;  // SIGKILL: only what was written by then is kept
};

// Every ending keeps both macros: the first change is written at once, the second, made
// within the second after it, waits, and an ending that mme sees coming writes it first; a
// crash finds it written within the second.
TEST(TermKeptWork, EveryEndingLeavesTheWorkForTheNextStart) {
  const Ending endings[] = {
      {"a closed window (SIGHUP)", SIGHUP, false},
      {"SIGTERM", SIGTERM, false},
      {"Ctrl+C twice", 0, false},
      {"a crash (SIGKILL)", SIGKILL, true},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    mmetest::TempDir folder, state;
    const std::vector<std::string> args = {"--drive", "C=@"};
    {
      EditorRun run(folder.path(), state.path(), args);
      run.waitStarted();
      run.addMacro("Zed");
      run.addMacro("Yak");
      run.waitTitle("mme *");
      PtySession& s = run.session();
      if (e.crash) {
        ASSERT_TRUE(s.waitFor("the journal holding Yak", [&] {
          const auto names = journals(state.path());
          return names.size() == 1 &&
                 fileBytes(state.path() / "mme" / names[0]).find("Yak") != std::string::npos;
        }));
      }
      if (e.signal != 0)
        kill(s.pid(), e.signal);
      else
        s.send("\x03\x03");
      const int status = s.waitForExit();
      if (e.signal != 0) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), e.signal);
      } else {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 130);
      }
      if (!e.crash) mmetest::expectTerminalGivenBack(s);
    }
    ASSERT_EQ(journals(state.path()).size(), 1U);
    EditorRun next(folder.path(), state.path(), args);
    next.waitZone1(kBroughtBack);
    EXPECT_TRUE(next.listed("Zed"));
    EXPECT_TRUE(next.listed("Yak"));
    next.waitTitle("mme *");
    ASSERT_TRUE(next.session().waitForNoTextOnRow(24, kBroughtBack))
        << "the word goes after a while";
  }
}

// The folder and every folder made for it are the user's alone, and so is the journal.
TEST(TermKeptWork, TheStateFolderAndTheJournalAreTheUsersAlone) {
  mmetest::TempDir folder, state;
  const fs::path stateHome = state.path() / "not" / "there";
  EditorRun run(folder.path(), stateHome, {"--drive", "C=@"});
  run.waitStarted();
  run.addMacro("Zed");
  PtySession& s = run.session();
  ASSERT_TRUE(s.waitFor("a journal", [&] { return journals(stateHome).size() == 1; }));
  for (const fs::path& p : {state.path() / "not", stateHome, stateHome / "mme"}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 07777, 0700U) << p;
  }
  for (const auto& e : fs::directory_iterator(stateHome / "mme")) {
    struct stat st {};
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << e.path();
    EXPECT_EQ(st.st_mode & 07777, 0600U) << e.path();
  }
  EXPECT_EQ(fileBytes(folder.path() / "MENU.TMT"), "") << "nothing written on the drive";
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Quit gives the work up: no journal stays, nor its lock, and the next start is fresh.
TEST(TermKeptWork, QuitGivesTheWorkUp) {
  mmetest::TempDir folder, state;
  const std::vector<std::string> args = {"--drive", "C=@"};
  {
    EditorRun run(folder.path(), state.path(), args);
    run.waitStarted();
    run.addMacro("Zed");
    PtySession& s = run.session();
    ASSERT_TRUE(s.waitFor("a journal", [&] { return journals(state.path()).size() == 1; }));
    run.quit();
    const int status = s.waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
  }
  EXPECT_TRUE(fs::is_empty(state.path() / "mme"));
  EditorRun next(folder.path(), state.path(), args);
  next.waitStarted();
  next.waitTitle("mme");
  EXPECT_FALSE(next.listed("Zed"));
  EXPECT_EQ(next.session().vt.rowText(24, 9, 42), std::string(42, ' '));
}

// A save leaves nothing unsaved, so nothing kept; the next change is kept against the saved
// file, and comes back under its name.
TEST(TermKeptWork, ASaveBringsTheJournalUpToDate) {
  mmetest::TempDir folder, state;
  const std::vector<std::string> args = {"--drive", "C=@"};
  {
    EditorRun run(folder.path(), state.path(), args);
    run.waitStarted();
    run.addMacro("Zed");
    PtySession& s = run.session();
    ASSERT_TRUE(s.waitFor("a journal", [&] { return journals(state.path()).size() == 1; }));
    run.save("menu");
    run.waitTitle("mme \u2014 C:MENU.TMT");
    ASSERT_TRUE(s.waitFor("no journal", [&] { return journals(state.path()).empty(); }));
    run.addMacro("Yak");
    run.waitTitle("mme \u2014 C:MENU.TMT *");
    ASSERT_TRUE(s.waitFor("a journal", [&] { return journals(state.path()).size() == 1; }));
    kill(s.pid(), SIGKILL);
    s.waitForExit();
  }
  EditorRun next(folder.path(), state.path(), args);
  next.waitZone1(kBroughtBack);
  next.waitText(1, 64, "C:MENU.TMT");
  next.waitTitle("mme \u2014 C:MENU.TMT *");
  EXPECT_TRUE(next.listed("Zed"));
  EXPECT_TRUE(next.listed("Yak"));
  EXPECT_EQ(fileBytes(folder.path() / "MENU.TMT").find("Yak"), std::string::npos)
      << "the file itself as saved";
}

// `mme FILE` keeps its work apart from a plain start on the same folder.
TEST(TermKeptWork, AFileGivenAtStartHasAJournalOfItsOwn) {
  mmetest::TempDir folder, state;
  folder.write("example.TMT", fixture("example.TMT"));
  {
    EditorRun run(folder.path(), state.path(), {"@/example.TMT"});
    run.waitText(1, 64, "C:EXAMPLE.TMT");
    run.addMacro("Zed");
    run.waitTitle("mme \u2014 C:EXAMPLE.TMT *");
    kill(run.session().pid(), SIGTERM);
    run.session().waitForExit();
  }
  {
    EditorRun plain(folder.path(), state.path(), {"--drive", "C=@"});
    plain.waitStarted();
    plain.waitTitle("mme");
    EXPECT_FALSE(plain.listed("Zed"));
    kill(plain.session().pid(), SIGTERM);
    plain.session().waitForExit();
  }
  EditorRun again(folder.path(), state.path(), {"@/EXAMPLE.TMT"});
  again.waitZone1(kBroughtBack);
  again.waitTitle("mme \u2014 C:EXAMPLE.TMT *");
  EXPECT_TRUE(again.listed("Zed"));
}

// Two runs on one folder: the second keeps its work in a journal of its own and brings back
// none of the first's, which is in use. After both crash, each journal comes back once: the
// next start takes one, a start beside it the other.
TEST(TermKeptWork, TwoRunsOnOneFolderKeepTheirOwnWork) {
  mmetest::TempDir folder, state;
  const std::vector<std::string> args = {"--drive", "C=@"};
  {
    auto first = std::make_unique<EditorRun>(folder.path(), state.path(), args);
    first->waitStarted();
    first->addMacro("Zed");
    ASSERT_TRUE(
        first->session().waitFor("a journal", [&] { return journals(state.path()).size() == 1; }));
    EditorRun second(folder.path(), state.path(), args);
    second.waitStarted();
    EXPECT_FALSE(second.listed("Zed")) << "the first run's work is not the second's";
    second.addMacro("Yak");
    ASSERT_TRUE(second.session().waitFor("two journals",
                                         [&] { return journals(state.path()).size() == 2; }));
    kill(first->session().pid(), SIGKILL);
    first->session().waitForExit();
    kill(second.session().pid(), SIGKILL);
    second.session().waitForExit();
  }
  std::set<std::string> broughtBack;
  EditorRun third(folder.path(), state.path(), args);
  third.waitZone1(kBroughtBack);
  EditorRun fourth(folder.path(), state.path(), args);
  fourth.waitZone1(kBroughtBack);
  for (EditorRun* r : {&third, &fourth})
    for (const char* name : {"Zed", "Yak"})
      if (r->listed(name)) broughtBack.insert(std::string(name) + (r == &third ? "@3" : "@4"));
  EXPECT_EQ(broughtBack.size(), 2U);
  EXPECT_TRUE(broughtBack.count("Zed@3") + broughtBack.count("Zed@4") == 1);
  EXPECT_TRUE(broughtBack.count("Yak@3") + broughtBack.count("Yak@4") == 1);
}

}  // namespace
