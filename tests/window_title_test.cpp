// The host's window title: the file being edited and a mark while the document differs from
// what was last loaded or saved; and the file the editor is started with.
#include "files/window_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "screen/list_panel.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"

namespace {

using mmetest::EditorTest;
using pc::Button;

constexpr int kEnter = 13;

std::string example() {
  const std::vector<uint8_t> bytes = mmetest::readFixture("example.TMT");
  return {bytes.begin(), bytes.end()};
}

struct WindowTitleTest : EditorTest {
  WindowTitleTest() {
    host.onPause = [this](pc::Machine&) { messages.push_back(zone1()); };
  }
  std::string title() const { return host.titles.empty() ? "(none)" : host.titles.back(); }
  void addMacro(const std::string& name) {
    host.clickAt(20, 14).click(Button::Left).type(name).keys({kEnter});
  }
  // Erases the macro in list slot `slot`, the question answered yes.
  void eraseMacro(int slot) {
    const mme::ListSlot at = mme::listSlot(slot, 16);
    host.clickAt(at.col, at.row).clickAt(at.col + 7, 20).click(Button::Left);
  }
  void save(const std::string& name) {
    host.clickAt(58, 1).clickAt(61, 4).type(name).keys({kEnter}).click(Button::Left);
    host.click(Button::Right);  // the File box closes
  }
  void load() { host.clickAt(58, 1).clickAt(61, 3).clickAt(70, 5).click(Button::Left); }
  void checkTitle(const std::string& expected) {
    host.check([this, expected](pc::Machine&) { EXPECT_EQ(title(), expected); });
  }
  // The editor with `name` given at start-up, then the script.
  void runWith(const std::string& name) {
    mme::Editor& ed = startEditor();
    try {
      mme::openStartFile(ed, name);
      mme::runMainLoop(ed);
    } catch (const pc::PowerOff&) {
    }
  }
  std::vector<std::string> messages;
};

TEST_F(WindowTitleTest, AFreshStartIsPlainMme) {
  run();
  EXPECT_EQ(host.titles, std::vector<std::string>{"mme"});
}

TEST_F(WindowTitleTest, HoveringNeverLooksAtTheTitle) {
  // Every panel, the File compartment and the blank rows, without a click.
  for (const auto& [col, row] : {std::pair{20, 6}, {60, 8}, {20, 16}, {58, 1}, {47, 23}})
    host.move(col, row);
  run();
  EXPECT_EQ(host.titles.size(), 1u) << "only start-up named the window";
}

TEST_F(WindowTitleTest, AChangeMarksItAndUndoingItTakesTheMarkAway) {
  addMacro("Zed");
  checkTitle("mme *");
  eraseMacro(4);
  checkTitle("mme");
  run();
}

TEST_F(WindowTitleTest, SavingNamesTheFileAndTakesTheMarkAwayWhileTheBoxIsOpen) {
  addMacro("Zed");
  host.clickAt(58, 1).clickAt(61, 4).type("menu").keys({kEnter}).click(Button::Left);
  checkTitle("mme \u2014 C:MENU.TMT");
  host.click(Button::Right);
  addMacro("Zod");
  checkTitle("mme \u2014 C:MENU.TMT *");
  run();
  EXPECT_TRUE(drive.exists("MENU.TMT"));
}

TEST_F(WindowTitleTest, LoadAndAbortStartAfresh) {
  drive.write("EXAMPLE.TMT", example());
  addMacro("Zed");
  load();
  checkTitle("mme \u2014 C:EXAMPLE.TMT");
  addMacro("Zed");
  checkTitle("mme \u2014 C:EXAMPLE.TMT *");
  host.clickAt(58, 1).clickAt(61, 5).click(Button::Left);  // Abort, answered yes
  checkTitle("mme");
  run();
}

TEST_F(WindowTitleTest, AFailedLoadIsTheInitialDocumentUnmarked) {
  drive.write("BAD.TMT", " 5 10  0 0 ");
  addMacro("Zed");
  load();
  checkTitle("mme");
  run();
}

// A name whose bytes are no ASCII reaches the host as UTF-8.
TEST_F(WindowTitleTest, TheNameIsUtf8) {
  mme::Editor& ed = startEditor();
  std::snprintf(ed.doc.currentFileName, sizeof ed.doc.currentFileName, "C:\x8E\x99.TMT");
  EXPECT_EQ(mme::windowTitleText(ed), "mme \u2014 C:\u00C4\u00D6.TMT");
}

TEST_F(WindowTitleTest, StartedWithAFileItIsLoadedAsTheDialogLoadsIt) {
  drive.write("example.TMT", example());
  host.check([&](pc::Machine&) {
    EXPECT_EQ(mmetest::trimRight(text(1, 64, 14)), "C:EXAMPLE.TMT");
    EXPECT_EQ(mmetest::trimRight(text(6, 2, 10)), "Main") << "the panels show it";
    EXPECT_EQ(title(), "mme \u2014 C:EXAMPLE.TMT");
  });
  runWith("EXAMPLE.TMT");
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(WindowTitleTest, StartedWithAFileThatDoesNotLoadShowsTheLoadsMessage) {
  drive.write("BIG.TMT", std::string(mme::kMaxTextFileSize + 1, ' '));
  host.check([&](pc::Machine&) {
    EXPECT_EQ(mmetest::trimRight(text(1, 64, 14)), "");
    EXPECT_EQ(mmetest::trimRight(text(6, 2, 10)), "");
    EXPECT_EQ(editor->doc.macroCount, 4) << "the initial document";
    EXPECT_EQ(title(), "mme");
  });
  runWith("BIG.TMT");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Disk I/O Error - File (~.TMT) Too Large");
}

// As an editor opens a new file: the name stands, and Save offers it.
TEST_F(WindowTitleTest, StartedWithANewNameSaveWritesIt) {
  host.check([&](pc::Machine&) {
    EXPECT_EQ(mmetest::trimRight(text(1, 64, 14)), "C:NEW.TMT");
    EXPECT_EQ(title(), "mme \u2014 C:NEW.TMT");
  });
  host.clickAt(58, 1).clickAt(61, 4).keys({kEnter}).click(Button::Left);
  runWith("NEW.TMT");
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(drive.exists("NEW.TMT"));
  EXPECT_TRUE(drive.exists("NEW.TMU"));
}

// The content compared needs no layout, which would move pop-ups and renumber records.
TEST(MenuTextContent, TellsApartWhatTheLastLayoutCannotAndChangesNothing) {
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  mme::PopupMenu* a = mmetest::addMenu(doc, "A", 79, 24);  // off the screen: layout moves it
  mme::PopupMenu* b = mmetest::addMenu(doc, "B");
  mme::MenuOption* o = mmetest::addOption(*a, "O");
  doc.globalMouseState.targets[mme::Lt_Btn] = a;
  const std::string before = mmetest::describeDocument(doc);
  const std::string namesA = mme::menuTextContent(doc);
  EXPECT_EQ(mmetest::describeDocument(doc), before) << "nothing changed by looking";
  EXPECT_EQ(a->x, 79);

  doc.globalMouseState.targets[mme::Lt_Btn] = b;  // never laid out: both numbered 0
  EXPECT_NE(mme::menuTextContent(doc), namesA);
  doc.globalMouseState.targets[mme::Lt_Btn] = a;
  EXPECT_EQ(mme::menuTextContent(doc), namesA);

  o->mouseState.xSensitivity = 3;  // an own mouse state the last layout has not seen
  EXPECT_NE(mme::menuTextContent(doc), namesA);
  o->mouseState.xSensitivity = 0;

  // Once laid out, it is the text file a save writes.
  mme::layoutImage(doc);
  EXPECT_EQ(mme::menuTextContent(doc), mme::menuTextBytes(doc));
}

}  // namespace
