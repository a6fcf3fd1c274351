// The editor's side of the journal of unsaved work, on a journal in memory: what is handed
// over after a change and when it is given up, and the work brought back at start-up.
#include "files/kept_work.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/kept_work.h"
#include "formats/menu_text.h"
#include "model/document.h"
#include "pc/work_journal.h"
#include "screen/list_panel.h"
#include "support/editor_fixture.h"

namespace {

using mmetest::EditorTest;
using pc::Button;

constexpr int kEnter = 13;

// Stands in for the browser or disk side of the journal. Discarding only counts and leaves the
// list of kept records alone, so a test can see both how often work was handed over and how often
// it was given up.
struct MemoryJournal final : pc::WorkJournal {
  std::string keptBefore() override { return before; }
  void keep(std::string_view bytes) override { kept.emplace_back(bytes); }
  void discard() override { ++discards; }
  bool usable() const override { return isUsable; }

  std::string before;
  bool isUsable = true;
  std::vector<std::string> kept;
  int discards = 0;
};

// The helpers only queue input on the scripted host. Nothing happens until runEditor(), so a test
// first writes its whole script, checks included, and then runs it once.
struct KeptWorkTest : EditorTest {
  KeptWorkTest() {
    host.journal = &journal;
    host.onPause = [this](pc::Machine&) { messages.push_back(zone1()); };
  }
  void addMacro(const std::string& name) {
    host.clickAt(20, 14).click(Button::Left).type(name).keys({kEnter});
  }
  // The positions are screen cells, as in the other helpers, so a change to the editor's layout
  // must be followed here.
  void save(const std::string& name) {
    host.clickAt(58, 1).clickAt(61, 4).type(name).keys({kEnter}).click(Button::Left);
    host.click(Button::Right);
  }
  void quitEditor() { host.clickAt(58, 1).clickAt(61, 6).click(Button::Left); }
  // The whole editor, as the program runs it.
  void runEditor() {
    // A return from the editor means Quit was chosen. When the script runs out, the host ends the
    // run with PowerOff and quit stays as it was, which lets a test tell the two endings apart.
    try {
      mme::runEditor(machine);
      quit = true;
    } catch (const pc::PowerOff&) {
    }
  }
  mme::KeptWork lastKept() const {
    mme::KeptWork work;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The test for empty then guards back(), and a failure gives back an empty record.
    EXPECT_FALSE(journal.kept.empty());
    if (!journal.kept.empty()) {
      EXPECT_TRUE(mme::readKeptWork(journal.kept.back(), work));
    }
    return work;
  }
  std::string title() const { return host.titles.empty() ? "(none)" : host.titles.back(); }

  MemoryJournal journal;
  std::vector<std::string> messages;
};

// The text of a fresh start, which a new document counts as saved.
std::string initialText() {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  return mme::menuTextContent(doc);
}

TEST_F(KeptWorkTest, HoveringHandsNothingOver) {
  for (int col = 0; col < 80; col += 3) host.move(col, 15);
  runEditor();
  EXPECT_TRUE(journal.kept.empty());
  // No change means nothing to give up either, even though the run ends without Quit.
  EXPECT_EQ(journal.discards, 0);
}

TEST_F(KeptWorkTest, AChangeIsHandedOverOnceWithItsNameAndTheSavedText) {
  addMacro("Zed");
  for (int col = 0; col < 80; col += 3) host.move(col, 2);
  runEditor();
  ASSERT_EQ(journal.kept.size(), 1U) << "once, however long the pointer moves after";
  const mme::KeptWork work = lastKept();
  EXPECT_NE(work.text.find("Zed"), std::string::npos);
  // A document that was never saved counts its initial text as the saved one, so unsaved work can
  // be told by comparing the two texts.
  EXPECT_EQ(work.savedText, initialText());
  EXPECT_EQ(work.fileName, "");
  // Drive numbers count from 0 for A:, so 2 is C:.
  EXPECT_EQ(work.drive, 2);
}

// Handed over before the program waits for the next input, with no help from the main loop.
TEST_F(KeptWorkTest, AChangeIsHandedOverBeforeTheNextInput) {
  addMacro("Zed");
  // A check runs at its place in the script, between the inputs around it. It therefore sees the
  // journal before the second macro is typed, not after the run.
  host.check([this](pc::Machine&) { EXPECT_EQ(journal.kept.size(), 1U); });
  addMacro("Yak");
  host.check([this](pc::Machine&) { EXPECT_EQ(journal.kept.size(), 2U); });
  runEditor();
  EXPECT_NE(lastKept().text.find("Yak"), std::string::npos);
}

TEST_F(KeptWorkTest, ASaveGivesTheKeptWorkUpAndTheNextChangeIsKeptUnderTheName) {
  addMacro("Zed");
  save("menu");
  host.check([this](pc::Machine&) { EXPECT_EQ(journal.discards, 1); });
  addMacro("Yak");
  runEditor();
  const mme::KeptWork work = lastKept();
  EXPECT_EQ(work.fileName, "C:MENU.TMT");
  // The saved text is the one of the save: it has Zed, added before, but not Yak, added after.
  // Only the current text has both.
  EXPECT_EQ(work.savedText.find("Yak"), std::string::npos);
  EXPECT_NE(work.savedText.find("Zed"), std::string::npos);
  EXPECT_NE(work.text.find("Yak"), std::string::npos);
}

TEST_F(KeptWorkTest, QuitGivesTheWorkUpAndNothingIsKeptAfter) {
  addMacro("Zed");
  quitEditor();
  runEditor();
  EXPECT_TRUE(quit);
  // The one record is from the macro. Quit discards it and hands nothing over again.
  EXPECT_EQ(journal.kept.size(), 1U);
  EXPECT_EQ(journal.discards, 1);
}

// The host ending (its input gone, a signal) hands over what the last input did.
TEST_F(KeptWorkTest, TheHostEndingHandsOverTheLastChange) {
  addMacro("Zed");
  runEditor();
  EXPECT_FALSE(quit);
  EXPECT_NE(lastKept().text.find("Zed"), std::string::npos);
}

struct BroughtBackCase {
  const char* name;
  std::string kept;
  bool usable;
  std::string message;  // in zone 1 during the pause at start
  bool broughtBack;
};

TEST_F(KeptWorkTest, AStartBringsTheWorkBackOrSaysWhyNot) {
  // The work of a run that had loaded K.TMT and added a macro to it.
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  // Taken before the macro is added, so the record holds two different texts and the work counts
  // as unsaved when it is brought back.
  const std::string saved = mme::menuTextContent(doc);
  mme::appendMacro(doc, "Zed");
  const mme::KeptWork work{3, "D:K.TMT", saved, mme::menuTextContent(doc)};
  const std::string good = mme::keptWorkBytes(work);
  const std::vector<BroughtBackCase> cases = {
      {"kept work", good, true, "Unsaved Work Brought Back, Not Yet Saved", true},
      {"a cut record", good.substr(0, good.size() - 3), true,
       "Kept Work Unreadable, Not Brought Back", false},
      {"a text that does not read", mme::keptWorkBytes({2, "C:K.TMT", saved, "nonsense"}), true,
       "Kept Work Unreadable, Not Brought Back", false},
      {"no journal", "", false, "Unsaved Work Cannot Be Kept (No Journal)", false},
      {"nothing kept", "", true, "", false},
  };
  for (const BroughtBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs its own host, journal and machine, since it tests a whole start of the
    // editor.
    mmetest::TempDir d;
    pc::ScriptedHost h;
    MemoryJournal j;
    j.before = c.kept;
    j.isUsable = c.usable;
    h.journal = &j;
    std::vector<std::string> seen;
    pc::Machine m(h);
    // Both drives lead to a directory that this test never writes to, so the name D:K.TMT and the
    // macro can come only from the journal.
    m.disk.mapDrive(2, d.path());
    m.disk.mapDrive(3, d.path());
    h.onPause = [&](pc::Machine& pm) {
      // The message is gone once the pause is over, so it must be read from the screen during the
      // pause.
      seen.push_back(mmetest::trimRight(mmetest::rowText(pm, 24, 9, 42)));
    };
    // The script's only step, reached after the start is complete; the run then ends by PowerOff.
    h.check([&](pc::Machine& pm) {
      const std::string macros = mmetest::rowText(pm, 16, 1, 45) + mmetest::rowText(pm, 18, 1, 45);
      EXPECT_EQ(macros.find(" Zed ") != std::string::npos, c.broughtBack);
      EXPECT_EQ(mmetest::rowText(pm, 1, 64, 7), c.broughtBack ? "D:K.TMT" : "       ");
      EXPECT_EQ(mmetest::trimRight(mmetest::rowText(pm, 24, 9, 42)), "") << "the word is gone";
    });
    try {
      mme::runEditor(m);
    } catch (const pc::PowerOff&) {
    }
    // An empty message means that the start did not pause at all, not that it paused with nothing
    // to say.
    if (c.message.empty())
      EXPECT_TRUE(seen.empty());
    else
      EXPECT_EQ(seen.empty() ? "" : seen.front(), c.message);
    const std::string last = h.titles.empty() ? "" : h.titles.back();
    // The star marks unsaved work: the document brought back has its name but differs from its
    // saved text. A record that cannot be read leaves the plain title of a new document.
    EXPECT_EQ(last, c.broughtBack ? "mme \u2014 D:K.TMT *" : "mme");
    EXPECT_TRUE(j.kept.empty()) << "nothing handed over before a change";
  }
}

}  // namespace
