// Undo and redo on the main screen, through the scripted host: every command that changes the
// document undone and redone with the files a save writes compared byte for byte, an erased
// menu brought back with every reference to it, the unsaved mark, the bound of steps, and
// the keys left alone inside the boxes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/change_history.h"
#include "files/window_title.h"
#include "pc/key_codes.h"
#include "shell/main_screen.h"
#include "support/menu_documents.h"
#include "support/menu_fixture.h"
#include "support/random_documents.h"

namespace {

using mmetest::MenuEditorTest;
using mmetest::trimRight;
using pc::Button;

constexpr int kAltBackspace = pc::kAltBackspace;
constexpr int kCtrlY = 25;
constexpr int kCtrlZ = 26;
constexpr int kEnter = 13;

class UndoRedoTest : public MenuEditorTest {
 protected:
  // A document put straight in place, as if it had been loaded: no step leads to it.
  void withDocument(const std::function<void(mme::Editor&)>& build) {
    host.act([this, build](pc::Machine&) {
      build(*editor);
      mme::redrawPanels(*editor);
      mme::rememberSavedDocument(*editor);
      mme::startChangeHistory(*editor);
    });
  }
  // Save under `name` (the field cleared first), confirmed; the File box closes.
  void save(const std::string& name) {
    host.clickAt(58, 1).clickAt(61, 4).keys(std::vector<int>(15, 8)).type(name + "\r");
    host.click(Button::Left).click(Button::Right);
  }
  void undo() { host.keys({kAltBackspace}); }
  void redo() { host.keys({kCtrlY}); }
  void writeExample() const {
    const std::vector<uint8_t> bytes = mmetest::readFixture("example.TMT");
    drive.write("EXAMPLE.TMT", std::string(bytes.begin(), bytes.end()));
  }
  void expectZone1(const std::string& expected) {
    host.check([this, expected](pc::Machine&) { EXPECT_EQ(zone1(), expected); });
  }
  std::string title() const { return host.titles.empty() ? "(none)" : host.titles.back(); }
  void expectTitle(const std::string& expected) {
    host.check([this, expected](pc::Machine&) { EXPECT_EQ(title(), expected); });
  }
  void expectSameFiles(const std::string& a, const std::string& b) {
    for (const char* ext : {".TMT", ".TMU"}) {
      ASSERT_TRUE(drive.exists(a + ext)) << a + ext;
      ASSERT_TRUE(drive.exists(b + ext)) << b + ext;
      EXPECT_EQ(drive.read(a + ext), drive.read(b + ext)) << a + ext << " and " << b + ext;
    }
  }
  mme::Macro* macro(int index) const { return mme::macroAt(editor->doc, index); }
};

// One command: the document it starts from, the script that runs it (ending on the main
// screen) and the step's name.
struct UndoCase {
  const char* name;
  std::function<void(mme::Editor&)> document;
  std::function<void(pc::ScriptedHost&)> command;
  const char* step;
};

void PrintTo(const UndoCase& c, std::ostream* out) {
  *out << c.name;
}

// Menus Main (option A) and Sub (option B); a fifth macro M5 in macro slot 4 at (13, 18).
void twoMenus(mme::Editor& ed) {
  mme::PopupMenu* main = mmetest::addMenu(ed.doc, "Main");
  mmetest::addOption(*main, "A");
  mmetest::addOption(*mmetest::addMenu(ed.doc, "Sub"), "B");
  mmetest::addMacro(ed.doc, "M5");
}

void noMenus(mme::Editor&) {}

void closeRecorder(pc::ScriptedHost& h) {
  h.press(Button::Left).press(Button::Right).release(Button::Left).release(Button::Right);
}

// Main's pop-up stands at column 7, its title on row 8 and option A on row 10; the menu's
// command box at (13, 9), the option's at (13, 11), the detail box at (19, 14).
void openMain(pc::ScriptedHost& h) {
  h.clickAt(3, 6);
}
void openMainCommands(pc::ScriptedHost& h) {
  openMain(h);
  h.clickAt(8, 8);
}
void openDetails(pc::ScriptedHost& h) {
  openMain(h);
  h.clickAt(8, 10).clickAt(18, 14);
}

const UndoCase kCases[] = {
    {"AddMenu", noMenus,
     [](pc::ScriptedHost& h) { h.clickAt(20, 4).click(Button::Left).type("Main\r"); },
     "Add menu Main"},
    {"RenameMenu", twoMenus,
     [](pc::ScriptedHost& h) {
       openMainCommands(h);
       h.move(14, 10).click(Button::Left).type("Top\r").click(Button::Right);
     },
     "Rename menu Main to Top"},
    {"EraseMenu", twoMenus,
     [](pc::ScriptedHost& h) {
       openMainCommands(h);
       h.move(14, 11).click(Button::Left).click(Button::Left);
     },
     "Erase menu Main"},
    {"MoveMenu", twoMenus,
     [](pc::ScriptedHost& h) {
       openMainCommands(h);
       h.move(14, 12).click(Button::Left).click(Button::Left).type("40\r");
       h.click(Button::Right).click(Button::Right);
     },
     "Move menu Main"},
    {"VideoOfMenu", twoMenus,
     [](pc::ScriptedHost& h) {
       openMainCommands(h);
       h.move(14, 12).click(Button::Left).move(20, 16).click(Button::Left).type("31\r");
       h.click(Button::Right).click(Button::Right);
     },
     "Video of menu Main"},
    {"AddOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openMain(h);
       h.clickAt(8, 10).clickAt(18, 13).type("C\r").click(Button::Right);
     },
     "Add option C"},
    {"RenameOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openMain(h);
       h.clickAt(8, 10).clickAt(18, 15).type("Z\r").click(Button::Right);
     },
     "Rename option A to Z"},
    {"EraseOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openMain(h);
       h.clickAt(8, 10).clickAt(18, 16).click(Button::Left).click(Button::Right);
     },
     "Erase option A"},
    {"KeysOfOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openDetails(h);
       h.clickAt(22, 15).type("hi");
       closeRecorder(h);
       h.click(Button::Right).click(Button::Right);
     },
     "Keys of option A"},
    {"FollowActionOfOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openDetails(h);
       h.clickAt(22, 16).clickAt(45, 17).clickAt(3, 8);
       h.click(Button::Right).click(Button::Right);
     },
     "Follow action of option A"},
    {"MouseStateOfOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openDetails(h);
       h.clickAt(22, 17).clickAt(70, 6).clickAt(70, 9).clickAt(3, 20);
       h.click(Button::Right).click(Button::Right).click(Button::Right);
     },
     "Set Lt_Btn of option A"},
    {"SensitivityOfOption", twoMenus,
     [](pc::ScriptedHost& h) {
       openDetails(h);
       h.clickAt(22, 17).clickAt(64, 20).type("3\r");
       h.click(Button::Right).click(Button::Right).click(Button::Right);
     },
     "Set X sensitivity of option A"},
    {"AddMacro", twoMenus,
     [](pc::ScriptedHost& h) { h.clickAt(20, 14).click(Button::Left).type("Zoom").keys({kEnter}); },
     "Add macro Zoom"},
    {"RenameMacro", twoMenus,
     [](pc::ScriptedHost& h) { h.clickAt(13, 18).clickAt(20, 19).type("Zed\r"); },
     "Rename macro M5 to Zed"},
    {"EraseMacro", twoMenus,
     [](pc::ScriptedHost& h) { h.clickAt(13, 18).clickAt(20, 20).click(Button::Left); },
     "Erase macro M5"},
    {"KeysOfMacro", twoMenus,
     [](pc::ScriptedHost& h) {
       h.clickAt(13, 18).clickAt(20, 18).type("zz");
       closeRecorder(h);
       h.click(Button::Right);
     },
     "Keys of macro M5"},
    {"PreDefinedAction", twoMenus,
     [](pc::ScriptedHost& h) { h.clickAt(70, 8).clickAt(70, 10).clickAt(3, 8); }, "Set Rt_Btn"},
    {"Sensitivity", twoMenus, [](pc::ScriptedHost& h) { h.clickAt(75, 20).type("12\r"); },
     "Set Y sensitivity"},
    {"InitValue",
     [](mme::Editor& ed) {
       twoMenus(ed);
       ed.doc.globalMouseState.xSensitivity = 99;
     },
     [](pc::ScriptedHost& h) { h.move(55, 4).click(Button::Left).click(Button::Left); },
     "Init. Value"},
    {"Load", twoMenus,
     [](pc::ScriptedHost& h) {
       // BEFORE.TMT is the first file of the list, EXAMPLE.TMT the second.
       h.clickAt(58, 1).clickAt(61, 3).clickAt(70, 6).click(Button::Left);
     },
     "Load EXAMPLE.TMT"},
    {"Abort", twoMenus,
     [](pc::ScriptedHost& h) { h.clickAt(58, 1).clickAt(61, 5).click(Button::Left); }, "Abort"},
};

class UndoEachCommand : public UndoRedoTest, public ::testing::WithParamInterface<UndoCase> {};

// Saved before, after, undone and redone: undone is before, byte for byte, and redone after.
TEST_P(UndoEachCommand, UndoGivesTheFilesOfBeforeAndRedoThoseOfAfter) {
  const UndoCase& c = GetParam();
  writeExample();
  withDocument(c.document);
  save("BEFORE");
  c.command(host);
  save("AFTER");
  undo();
  expectZone1(std::string("Undo: ") + c.step);
  host.check(
      [this](pc::Machine&) { EXPECT_EQ(attrs(24, 9, 1), "5A") << "in the status line's colours"; });
  save("UNDONE");
  redo();
  expectZone1(std::string("Redo: ") + c.step);
  save("REDONE");
  run();
  EXPECT_TRUE(host.done());
  EXPECT_TRUE(pausedZone1.empty()) << ::testing::PrintToString(pausedZone1);
  expectSameFiles("BEFORE", "UNDONE");
  expectSameFiles("AFTER", "REDONE");
  EXPECT_NE(drive.read("BEFORE.TMT") + drive.read("BEFORE.TMU"),
            drive.read("AFTER.TMT") + drive.read("AFTER.TMU"))
      << "the command changed something";
}

INSTANTIATE_TEST_SUITE_P(Commands, UndoEachCommand, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoRedoTest, AnErasedMenuComesBackWithEverySlotAndFollowActionThatNamedIt) {
  withDocument([](mme::Editor& ed) {
    mme::PopupMenu* main = mmetest::addMenu(ed.doc, "Main");
    mme::MenuOption* a = mmetest::addOption(*main, "A");
    mme::PopupMenu* sub = mmetest::addMenu(ed.doc, "Sub");
    mmetest::addOption(*sub, "B");
    mmetest::setFollow(*a, sub);
    a->mouseState.targets[mme::Mid_Btn] = sub;
    ed.doc.globalMouseState.targets[mme::Lt_Btn] = sub;
  });
  // Sub in slot 1: its pop-up's title on row 10, its command box at (13, 11).
  host.clickAt(3, 8).clickAt(8, 10).move(14, 13).click(Button::Left).click(Button::Left);
  host.check([this](pc::Machine&) {
    ASSERT_EQ(editor->doc.menuCount, 1);
    EXPECT_TRUE(menu(0).firstOption->followTarget.isNone());
    EXPECT_EQ(text(6, 67, 10), "NO DEFINED");
  });
  undo();
  host.check([this](pc::Machine&) {
    EXPECT_EQ(zone1(), "Undo: Erase menu Sub");
    ASSERT_EQ(mmetest::menuTitles(editor->doc), (std::vector<std::string>{"Main", "Sub"}));
    EXPECT_EQ(mmetest::optionTitles(menu(1)), std::vector<std::string>{"B"});
    const mme::MenuOption& a = *menu(0).firstOption;
    EXPECT_EQ(a.followTarget, mme::Target(&menu(1)));
    EXPECT_EQ(a.mouseState.targets[mme::Mid_Btn], mme::Target(&menu(1)));
    EXPECT_EQ(editor->doc.globalMouseState.targets[mme::Lt_Btn], mme::Target(&menu(1)));
    EXPECT_EQ(slotText(1), "Sub       ");
    EXPECT_EQ(text(6, 67, 10), "Sub       ") << "the panel shows it again";
  });
  redo();
  host.check([this](pc::Machine&) {
    EXPECT_EQ(zone1(), "Redo: Erase menu Sub");
    EXPECT_EQ(editor->doc.menuCount, 1);
    EXPECT_EQ(text(6, 67, 10), "NO DEFINED");
  });
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(UndoRedoTest, UndoingBackToTheSavedStateTakesTheMarkAwayAndRedoSetsItAgain) {
  host.clickAt(20, 14).click(Button::Left).type("One\r");
  save("MENU");
  expectTitle("mme \u2014 C:MENU.TMT");
  host.clickAt(20, 14).click(Button::Left).type("Two\r");
  expectTitle("mme \u2014 C:MENU.TMT *");
  undo();
  expectTitle("mme \u2014 C:MENU.TMT");
  undo();
  expectTitle("mme \u2014 C:MENU.TMT *");  // before the save: the name stays
  host.check([this](pc::Machine&) { EXPECT_EQ(trimRight(text(1, 64, 14)), "C:MENU.TMT"); });
  redo();
  expectTitle("mme \u2014 C:MENU.TMT");
  redo();
  expectTitle("mme \u2014 C:MENU.TMT *");
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(editor->doc.macroCount, 6);
}

TEST_F(UndoRedoTest, UndoingALoadBringsBackTheFileNameAndItsSavedState) {
  writeExample();
  host.clickAt(20, 14).click(Button::Left).type("One\r");
  save("MINE");
  host.clickAt(58, 1).clickAt(61, 3).clickAt(70, 5).click(Button::Left);  // Load EXAMPLE
  expectTitle("mme \u2014 C:EXAMPLE.TMT");
  undo();
  expectTitle("mme \u2014 C:MINE.TMT");
  host.check([this](pc::Machine&) {
    EXPECT_EQ(zone1(), "Undo: Load EXAMPLE.TMT");
    EXPECT_EQ(trimRight(text(1, 64, 14)), "C:MINE.TMT");
    EXPECT_EQ(editor->doc.macroCount, 5);
  });
  redo();
  expectTitle("mme \u2014 C:EXAMPLE.TMT");
  host.check([this](pc::Machine&) { EXPECT_EQ(trimRight(text(1, 64, 14)), "C:EXAMPLE.TMT"); });
  run();
  EXPECT_TRUE(host.done());
}

// Each sensitivity typed is a step; the 101st undo finds none left.
TEST_F(UndoRedoTest, AHundredStepsAreKeptAndTheOldestGo) {
  constexpr int kChanges = mme::EditHistory::kMaxSteps + 5;
  for (int n = 1; n <= kChanges; ++n) host.clickAt(75, 20).type(std::to_string(n) + "\r");
  for (size_t n = 0; n < mme::EditHistory::kMaxSteps; ++n) undo();
  host.check([this](pc::Machine&) {
    EXPECT_EQ(editor->doc.globalMouseState.ySensitivity, 5) << "the first five are kept";
    EXPECT_TRUE(pausedZone1.empty());
  });
  undo();
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(pausedZone1, std::vector<std::string>{"Nothing to Undo"});
  EXPECT_EQ(editor->doc.globalMouseState.ySensitivity, 5);
}

TEST_F(UndoRedoTest, NothingToRedoAfterANewChange) {
  host.clickAt(75, 20).type("1\r").clickAt(75, 20).type("2\r");
  undo();
  host.clickAt(75, 20).type("3\r");
  redo();
  run();
  EXPECT_EQ(pausedZone1, std::vector<std::string>{"Nothing to Redo"});
  EXPECT_EQ(editor->doc.globalMouseState.ySensitivity, 3);
}

// Alt+Shift+Backspace where the host tells Shift, and the page's Ctrl+Z and Ctrl+Shift+Z.
TEST_F(UndoRedoTest, TheOtherKeysUndoAndRedo) {
  host.clickAt(75, 20).type("1\r").clickAt(75, 20).type("2\r");
  host.keys({kCtrlZ});
  expectZone1("Undo: Set Y sensitivity");
  host.keys({kCtrlZ});
  host.keystroke(kAltBackspace, true);
  expectZone1("Redo: Set Y sensitivity");
  host.keystroke(kCtrlZ, true);
  run();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(editor->doc.globalMouseState.ySensitivity, 2);
}

// The message stays until the pointer moves; then the hints are back.
TEST_F(UndoRedoTest, TheMessageStandsUntilThePointerMoves) {
  host.clickAt(75, 20).type("7\r");
  undo();
  host.check([this](pc::Machine&) { EXPECT_EQ(zone1(), "Undo: Set Y sensitivity"); });
  host.move(74, 20);
  expectZone1("Y Movement Sensitivity (Pixel/Mickey)");
  run();
  EXPECT_TRUE(host.done());
}

TEST_F(UndoRedoTest, SaveIsNoStep) {
  host.clickAt(75, 20).type("7\r");
  save("MENU");
  undo();
  host.check([this](pc::Machine&) {
    EXPECT_EQ(zone1(), "Undo: Set Y sensitivity");
    EXPECT_EQ(editor->doc.globalMouseState.ySensitivity, 10);
  });
  run();
  EXPECT_TRUE(host.done());
}

// In an entry box and the key recorder the keys are what they were; a key typed on the main
// screen that is no undo or redo waits in the keyboard, as on the PC, for whatever reads it
// next (an entry box flushes it first; the key recorder takes it).
TEST_F(UndoRedoTest, InsideTheBoxesTheKeysKeepTheirMeaning) {
  host.clickAt(75, 20).type("7\r");
  // Add New Macro: the entry takes no extended key and no control code.
  host.clickAt(20, 14).click(Button::Left).type("ab").keys({kAltBackspace, kCtrlY, kCtrlZ});
  host.keys({kEnter});
  // Its keys: Ctrl+Y and Ctrl+Z recorded, Alt+Backspace a key without a name (the bell).
  host.clickAt(13, 18).clickAt(20, 18).keys({'x', kCtrlY, kCtrlZ, kAltBackspace});
  closeRecorder(host);
  host.click(Button::Right);
  host.check([this](pc::Machine&) {
    ASSERT_EQ(editor->doc.macroCount, 5);
    EXPECT_STREQ(macro(4)->title, "ab");
    const mme::KeySequence& seq = macro(4)->seq;
    EXPECT_EQ(std::vector<int>(seq.keys.get(), seq.keys.get() + seq.keyCount),
              (std::vector<int>{'x', kCtrlY, kCtrlZ}));
    EXPECT_EQ(editor->doc.globalMouseState.ySensitivity, 7) << "nothing was undone";
  });
  host.type("q");
  undo();
  expectZone1("Undo: Keys of macro ab");
  host.clickAt(13, 18).clickAt(20, 18);
  closeRecorder(host);
  host.click(Button::Right);
  run();
  EXPECT_TRUE(host.done());
  const mme::KeySequence& seq = macro(4)->seq;
  EXPECT_EQ(std::vector<int>(seq.keys.get(), seq.keys.get() + seq.keyCount), std::vector<int>{'q'})
      << "the key typed on the main screen waited for the recorder";
}

// Undo puts back a document from its text form: whatever a load or the editor made, the
// document that comes back is the one that was, down to the files a save writes.
TEST_F(UndoRedoTest, EveryDocumentComesBackWhole) {
  mme::Editor& ed = startEditor();
  for (const mmetest::Flavour flavour : {mmetest::Flavour::Editor, mmetest::Flavour::AnyFile}) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      mme::clearDocument(ed.doc, ed.state);
      mmetest::buildRandomDocument(ed.doc, seed, flavour);
      mme::startChangeHistory(ed);
      mme::clearDocument(ed.doc, ed.state);
      mme::noteChange(ed, "Abort");
      ASSERT_EQ(mme::undoChange(ed), "Abort");
      EXPECT_FALSE(mme::documentChanged(ed)) << "seed " << seed;
      mme::MenuData original;
      mmetest::buildRandomDocument(original, seed, flavour);
      EXPECT_EQ(mmetest::savedText(ed.doc), mmetest::savedText(original)) << "seed " << seed;
    }
  }
}

}  // namespace
