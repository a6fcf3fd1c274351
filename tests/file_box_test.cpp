/*
 * Plays scripts of clicks and keys against the File box and checks the screen, the messages, the
 * document and the files on the drive. A test first queues its steps on the host and then calls
 * run(); lambdas given to check and act run at their place in the script, so the variables they
 * fill can be read only after run(). Each pause of the editor adds the status line to messages,
 * and an empty list therefore stands for a save without complaint. Table rows use an IsolatedRun,
 * with its own drive and editor, so that one row's files and faults do not reach the next. Failed
 * saves are made with faults set on the machine's disk and judged by what is left of an old pair
 * of files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "support/editor_fixture.h"

namespace {

using mmetest::EditorTest;
using pc::Button;

// Shown for each failed save: after the line that names a cause, if there is one, and before the
// lines about a failed rollback.
constexpr const char* kAbortSave = "Disk I/O Error, Abort Save";

// writeImage wants somewhere to report to; this keeps its messages in a list, away from the
// editor's screen and the recorded messages.
struct QuietReporter final : mme::FormatReporter {
  void fail(const char* m) override { failures.push_back(m); }
  std::vector<std::string> failures;
};

struct FileBoxTest : EditorTest {
  FileBoxTest() {
    host.onPause = [this](pc::Machine&) { messages.push_back(zone1()); };
  }

  // Opens the File box from the title bar.
  FileBoxTest& openBox() {
    host.clickAt(58, 1);
    return *this;
  }
  // Save, with `name` typed after `erase` backspaces, then the question answered.
  // `asked`: the name gets as far as the question.
  FileBoxTest& save(const std::string& name, bool confirm = true, int erase = 0,
                    bool asked = true) {
    // The box stays open after a save, so calls can be chained and closeBox comes last. The entry
    // still holds the name of the save before, which is why a further save needs erase: 12 for
    // C:FIRST.TMT, which has 11 characters.
    host.clickAt(61, 4);
    if (erase > 0) host.keys(std::vector<int>(erase, 8));
    host.type(name).keys({13});
    // A name refused before the question gets no click, as the click would then land on the open
    // box and not on a question.
    if (asked) host.click(confirm ? Button::Left : Button::Right);
    return *this;
  }
  FileBoxTest& closeBox() {
    host.click(Button::Right);
    return *this;
  }
  // The bytes the file formats give for the document as it stands.
  std::string expectedText() { return mme::menuTextBytes(editor->doc); }
  std::string expectedImage() {
    mme::MemorySink sink;
    QuietReporter reporter;
    uint8_t tooLarge = 0xFF;
    // 0 means that the whole image was written; on a refusal the sink's bytes would be no fair
    // measure for the saved file.
    EXPECT_EQ(mme::writeImage(editor->doc, sink, reporter, tooLarge), 0);
    return std::string(sink.data.begin(), sink.data.end());
  }

  std::vector<std::string> messages;
};

// A fresh editor on a fresh drive, for table rows that each need their own.
struct IsolatedRun {
  IsolatedRun() {
    machine.disk.mapDrive(2, dir.path());
    host.onPause = [this](pc::Machine& m) {
      // The 42 cells from column 9 of row 24 are zone 1 of the status line, where the editor puts
      // its messages.
      messages.push_back(mmetest::trimRight(mmetest::rowText(m, 24, 9, 42)));
    };
  }
  void run() {
    try {
      // The main loop runs only if the start succeeds. A PowerOff thrown out of the editor is an
      // ordinary end of a run, after which the row's checks follow.
      if (mme::startUp(editor)) mme::runMainLoop(editor);
    } catch (const pc::PowerOff&) {
    }
  }
  // Saves as MENU over an old pair ("old text", "old image"), `fault` set just before the
  // confirmation is answered.
  void saveOverOldPair(const std::function<void(pc::Machine&)>& fault) {
    dir.write("MENU.TMT", "old text");
    dir.write("MENU.TMU", "old image");
    // The fault is set after the name is entered and before the answer, so its counts of writes,
    // creates and renames begin with the save itself.
    host.clickAt(58, 1).clickAt(61, 4).type("menu").keys({13}).act(fault).click(Button::Left);
    run();
  }
  // Counts each entry of the drive's folder, so a temporary file left behind shows as a number
  // that is too high.
  int fileCount() const {
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    return files;
  }

  // The members are built in this order and each needs the ones before it: the machine takes the
  // host, the editor the machine, and the constructor maps dir as drive C:.
  mmetest::TempDir dir;
  pc::ScriptedHost host;
  pc::Machine machine{host};
  mme::Editor editor{machine};
  std::vector<std::string> messages;  // zone 1 at each pause
};

TEST_F(FileBoxTest, SavingANewNameWritesBothFilesAndNamesTheTitleBar) {
  std::string atQuestion;
  openBox();
  host.clickAt(61, 4).type("menu").keys({13}).check([&](pc::Machine&) {
    atQuestion = zone2();
    EXPECT_EQ(zone1(), "Are You Sure ? ( L_Btn/YES )");
  });
  host.click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(drive.read("MENU.TMT"), expectedText());
    EXPECT_EQ(drive.read("MENU.TMU"), expectedImage());
    EXPECT_EQ(text(1, 64, 14), "C:MENU.TMT    ");
    // Attribute 0E is yellow on black in PC text mode.
    EXPECT_EQ(attrs(1, 64, 1), "0E");
    EXPECT_STREQ(editor->doc.currentFileName, "C:MENU.TMT");
  });
  closeBox();
  run();
  // The typed "menu" is shown at the question in capitals and with the text file's extension.
  EXPECT_EQ(atQuestion, "MENU.TMT");
  EXPECT_TRUE(messages.empty());
  for (const auto& entry : std::filesystem::directory_iterator(drive.path()))
    EXPECT_TRUE(entry.path().filename() == "MENU.TMT" || entry.path().filename() == "MENU.TMU")
        << "left behind: " << entry.path();
}

TEST_F(FileBoxTest, DrivePrefixSavesOnThatDrive) {
  mmetest::TempDir second;
  machine.disk.mapDrive(1, second.path());
  // The typed extension is dropped: test.abc gives TEST.TMT and TEST.TMU. The prefix also makes B:
  // the current drive, number 1.
  openBox().save("b:test.abc");
  host.check([&](pc::Machine&) {
    EXPECT_TRUE(second.exists("TEST.TMT"));
    EXPECT_TRUE(second.exists("TEST.TMU"));
    EXPECT_EQ(editor->shell.currentDrive, 1);
    EXPECT_STREQ(editor->doc.currentFileName, "B:TEST.TMT");
  });
  closeBox();
  run();
  EXPECT_FALSE(drive.exists("TEST.TMT"));
}

TEST_F(FileBoxTest, SavingUnderAnotherNameKeepsTheTitleBarsName) {
  openBox().save("first").save("second", true, 12);
  host.check([&](pc::Machine&) {
    EXPECT_TRUE(drive.exists("SECOND.TMT"));
    EXPECT_TRUE(drive.exists("SECOND.TMU"));
    EXPECT_EQ(text(1, 64, 14), "C:FIRST.TMT   ");
  });
  closeBox();
  run();
}

TEST_F(FileBoxTest, FailuresShowTheirMessagesInOrderAndWriteNothing) {
  struct Case {
    const char* typed;
    bool confirm;
    // The expected pauses in order, the cause before the abort message.
    std::vector<std::string> messages;
  } cases[] = {
      {"", true, {kAbortSave}},
      {"menu", false, {kAbortSave}},
      {"q:menu", true, {"Change Disk Error", kAbortSave}},
      {":MENU", true, {"Change Disk Error", kAbortSave}},
      {"C:", true, {"File Open Error (~.TMU)", kAbortSave}},
      {"A.B.C", true, {"File Open Error (~.TMU)", kAbortSave}},
      {"ninechars", true, {"File Name Too Long (>8)", kAbortSave}},
      {"bad*name", true, {"File Open Error (~.TMU)", kAbortSave}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IsolatedRun r;
    r.host.clickAt(58, 1).clickAt(61, 4).type(c.typed).keys({13});
    // Works out whether the row reaches the question. With the abort message alone, it does unless
    // the name is empty; "menu" reaches it and is answered with no. With two messages, a wrong
    // drive or a name that is too long is refused beforehand, while C:, A.B.C and bad*name fail
    // only when the file is created, after the yes.
    const bool asks = c.messages.size() == 1
                          ? std::strlen(c.typed) > 0
                          : std::string(c.messages[0]) != "Change Disk Error" &&
                                std::string(c.messages[0]) != "File Name Too Long (>8)";
    if (asks) r.host.click(c.confirm ? Button::Left : Button::Right);
    r.host.check([&](pc::Machine& m) {
      EXPECT_EQ(mmetest::trimRight(mmetest::rowText(m, 24, 9, 42)), "Save Menu Data to Disk")
          << "the next poll shows the hint again";
    });
    r.run();
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(r.fileCount(), 0);
    EXPECT_STREQ(r.editor.doc.currentFileName, "");
  }
}

TEST_F(FileBoxTest, EightCharactersAreAcceptedNineRefused) {
  // 14 backspaces clear C:ABCDEFGH.TMT to the last character. The nine-letter name is refused at
  // once, hence no click for an answer.
  openBox().save("abcdefgh").save("abcdefghi", true, 14, false);
  closeBox();
  run();
  EXPECT_TRUE(drive.exists("ABCDEFGH.TMT"));
  EXPECT_EQ(messages, (std::vector<std::string>{"File Name Too Long (>8)", kAbortSave}));
}

TEST_F(FileBoxTest, DotBeforeADrivePrefixIsNoExtension) {
  mmetest::TempDir second;
  machine.disk.mapDrive(1, second.path());
  // The dot stands before the colon, so it must not cut the name there: the drive is B: and the
  // name menu.
  openBox().save("x.b:menu");
  closeBox();
  run();
  EXPECT_TRUE(second.exists("MENU.TMT"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(FileBoxTest, AFileNamePastedIntoTheEntryBoxLosesNothing) {
  openBox();
  // All 47 keys arrive in one burst: 20 letters, 20 backspaces, which remove whatever the box took
  // of them, then the name and Enter. A key lost on the way would give another file name.
  std::vector<int> paste(20, 'x');
  paste.insert(paste.end(), 20, 8);
  for (char c : std::string("pasted\r")) paste.push_back(c);
  host.clickAt(61, 4).keys(paste).click(Button::Left);
  closeBox();
  run();
  EXPECT_TRUE(drive.exists("PASTED.TMT"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(FileBoxTest, AFailedSaveLeavesThePreviousFilesAsTheyWere) {
  struct Case {
    const char* name;
    // The image comes first in each step, then the text. A budget of 10 bytes runs out in the
    // image, 120 in the text; failNextCreate(1) lets the image's file through and stops the
    // text's. failNextRename(3) stops the last of four renames, and the three done before it have
    // to be undone.
    std::function<void(pc::Machine&)> fault;
    std::vector<std::string> messages;
  } cases[] = {
      {"full disk in the image", [](pc::Machine& m) { m.disk.failWritesAfter(10); }, {kAbortSave}},
      {"full disk in the text", [](pc::Machine& m) { m.disk.failWritesAfter(120); }, {kAbortSave}},
      {"image not created",
       [](pc::Machine& m) { m.disk.failNextCreate(); },
       {"File Open Error (~.TMU)", kAbortSave}},
      {"text not created",
       [](pc::Machine& m) { m.disk.failNextCreate(1); },
       {"File Open Error (~.TMT)", kAbortSave}},
      {"the text not put in place", [](pc::Machine& m) { m.disk.failNextRename(3); }, {kAbortSave}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsolatedRun r;
    r.saveOverOldPair(c.fault);
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(r.dir.read("MENU.TMT"), "old text");
    EXPECT_EQ(r.dir.read("MENU.TMU"), "old image");
    EXPECT_EQ(r.fileCount(), 2) << "no temporary file stays behind";
  }
}

// A disk that fails halfway through the commit (as a file system that turns read-only) can
// keep the rollback from putting the old files back: after "Disk I/O Error, Abort Save" the
// status line says which file is new, old or missing, and where an old one waits; the drive
// holds just that.
TEST_F(FileBoxTest, AFailedRollbackSaysWhatTheDriveHolds) {
  struct Case {
    const char* name;
    std::function<void(pc::Machine&)> fault;
    std::vector<std::string> messages;
    std::map<std::string, std::string> files;  // the drive afterwards
  } cases[] = {
      {"read-only once the text was to move aside: a new image, the old text",
       [](pc::Machine& m) { m.disk.failNextRename(2, 100); },
       {kAbortSave, "MENU.TMU New; Old in .mmesave-0.old", "MENU.TMT Old, as Before"},
       {{"MENU.TMU", "new"}, {".mmesave-0.old", "old image"}, {"MENU.TMT", "old text"}}},
      {"read-only once the new text was to take its place",
       [](pc::Machine& m) { m.disk.failNextRename(3, 100); },
       {kAbortSave, "MENU.TMU New; Old in .mmesave-0.old", "No MENU.TMT; Old in .mmesave-1.old"},
       {{"MENU.TMU", "new"}, {".mmesave-0.old", "old image"}, {".mmesave-1.old", "old text"}}},
      {"the folder's sync refused, then every rename",
       [](pc::Machine& m) {
         // Two syncs pass and the third, the folder's, is refused. By then all four renames are
         // done, so both new files are in place and the rollback's renames, from the fifth on,
         // fail.
         m.disk.failNextSync(2);
         m.disk.failNextRename(4, 100);
       },
       {kAbortSave, "MENU.TMU New; Old in .mmesave-0.old", "MENU.TMT New; Old in .mmesave-1.old"},
       {{"MENU.TMU", "new"},
        {".mmesave-0.old", "old image"},
        {"MENU.TMT", "new"},
        {".mmesave-1.old", "old text"}}},
      {"the text's old file alone kept from going back",
       [](pc::Machine& m) { m.disk.failNextRename(3, 2); },
       {kAbortSave, "MENU.TMU Old, as Before", "No MENU.TMT; Old in .mmesave-1.old"},
       {{"MENU.TMU", "old image"}, {".mmesave-1.old", "old text"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsolatedRun r;
    r.saveOverOldPair(c.fault);
    EXPECT_EQ(r.messages, c.messages);
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(r.dir.path())) {
      const std::string name = e.path().filename().string();
      const std::string bytes = r.dir.read(name);
      // Only the old files begin with "old"; anything else is the saved document, whose exact
      // bytes do not matter here.
      files[name] = bytes.rfind("old", 0) == 0 ? bytes : "new";
    }
    EXPECT_EQ(files, c.files);
    // Zone 1 is 42 cells wide, so a longer message would lose its end, where the name of the
    // waiting file stands.
    for (const std::string& m : c.messages) EXPECT_LE(m.size(), 42u) << m;
  }
}

TEST_F(FileBoxTest, AFullDiskAtAnyByteOfTheSaveLeavesTheOldFiles) {
  // The initial document saves as an image and a text file of some 200 bytes in all; a disk
  // that fills up anywhere in them must leave the earlier files exactly as they were.
  for (long budget = 0; budget < 400; budget += 3) {
    SCOPED_TRACE(budget);
    IsolatedRun r;
    r.saveOverOldPair([budget](pc::Machine& m) { m.disk.failWritesAfter(budget); });
    // No message means that the save went through, and then both files must be new; one new and
    // one old is wrong in either branch.
    const bool saved = r.messages.empty();
    if (!saved) {
      EXPECT_EQ(r.messages, std::vector<std::string>{kAbortSave});
      EXPECT_EQ(r.dir.read("MENU.TMT"), "old text");
      EXPECT_EQ(r.dir.read("MENU.TMU"), "old image");
    } else {
      EXPECT_NE(r.dir.read("MENU.TMT"), "old text");
      EXPECT_NE(r.dir.read("MENU.TMU"), "old image");
    }
    EXPECT_EQ(r.fileCount(), 2) << "no temporary file stays behind";
  }
}

// Grows the document in a step of the script, before the save.
void giveMacroKeys(mme::Editor& ed, int count) {
  mme::Macro* m = ed.doc.macros.first;
  // Room is made before the keys are written. The count is kept in 16 bits with a sign, so it must
  // not pass 32767.
  m->seq.reserve(count + 24);
  for (int i = 0; i < count; ++i) m->seq.keys[i] = 'a';
  m->seq.keyCount = static_cast<int16_t>(count);
}

void addWideMenus(mme::Editor& ed, int menus) {
  for (int i = 0; i < menus; ++i) {
    // The list's last menu is given a title and options, and appendMenu puts a new one behind it
    // for the next round. Numbering from 1000 keeps all titles equally long.
    mme::PopupMenu* menu = ed.doc.menus.last;
    mme::setTitle(menu->title, ("Menu " + std::to_string(1000 + i) + ", a wide title").c_str());
    mme::appendMenu(ed.doc);
    mme::MenuOption* option = menu->firstOption;
    for (int o = 0; o < 20; ++o) {
      mme::setTitle(option->title, ("Option " + std::to_string(10 + o) + ", wide menu").c_str());
      // Each round names the current option and links a new one behind it, in both directions.
      // After 20 rounds the menu has 20 named options and an unnamed one at the end.
      option->next = new mme::MenuOption{};
      option->next->prev = option;
      option = option->next;
      ++menu->optionCount;
    }
  }
}

TEST_F(FileBoxTest, ImagesTooLargeAreRefusedAndTheOldFilesStay) {
  struct Case {
    const char* name;
    std::function<void(mme::Editor&)> grow;
    const char* message;
  } cases[] = {
      {"a chunk over 4000 bytes", [](mme::Editor& ed) { giveMacroKeys(ed, 4100); },
       "MENU DATA TOO LARGE (>4K), CANNOT SAVE"},
      {"an image over 64K", [](mme::Editor& ed) { addWideMenus(ed, 90); },
       "MENU DATA TOO LARGE (>64K), CANNOT SAVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsolatedRun r;
    r.dir.write("MENU.TMT", "old text");
    r.dir.write("MENU.TMU", "old image");
    // The document grows as the first step of the script, since the editor's start comes before it
    // and sets up the document.
    r.host.act([&](pc::Machine&) { c.grow(r.editor); });
    r.host.clickAt(58, 1).clickAt(61, 4).type("menu").keys({13}).click(Button::Left);
    r.run();
    EXPECT_EQ(r.messages, (std::vector<std::string>{c.message, kAbortSave}));
    EXPECT_EQ(r.dir.read("MENU.TMT"), "old text");
    EXPECT_EQ(r.dir.read("MENU.TMU"), "old image");
  }
}

TEST_F(FileBoxTest, AbortAnsweredRightChangesNothing) {
  openBox();
  host.clickAt(61, 5).check(
      [&](pc::Machine&) { EXPECT_EQ(zone1(), "Are You Sure ? (L_Btn/YES)"); });
  host.click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(text(2, 59, 9), "╔═══════╗") << "the box stays";
    EXPECT_EQ(zone1(), "Abort Current Menu Data");
  });
  run();
  EXPECT_EQ(host.bells, 1);
}

TEST_F(FileBoxTest, AbortAnsweredLeftGivesTheInitialDocument) {
  // The save gives the document a file name, so that the checks below can show that Abort takes it
  // away again.
  openBox().save("menu");
  // The last macro gets a title and another is added behind it, which makes 5; the initial
  // document has 4.
  host.act([this](pc::Machine&) {
    mme::setTitle(editor->doc.macros.last->title, "Extra");
    mme::appendMacro(editor->doc);
  });
  host.clickAt(61, 5).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.macroCount, 4);
    EXPECT_STREQ(editor->doc.currentFileName, "");
    EXPECT_EQ(text(1, 64, 14), std::string(14, ' '));
    EXPECT_EQ(text(2, 59, 9), "───╨─────") << "the box is gone";
    EXPECT_EQ(text(16, 2, 10), "Up        ");
  });
  run();
}

TEST_F(FileBoxTest, QuitAnsweredLeftEndsTheEditor) {
  openBox();
  host.clickAt(61, 6).check(
      [&](pc::Machine&) { EXPECT_EQ(zone1(), "Are You Sure ? ( L_Btn/Yes )"); });
  host.click(Button::Left);
  run();
  EXPECT_TRUE(quit);
  // Quit asks without a bell, whereas Abort's question rings once.
  EXPECT_EQ(host.bells, 0);
}

TEST_F(FileBoxTest, QuitAnsweredRightKeepsTheBoxOpen) {
  openBox();
  host.clickAt(61, 6).click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(zone1(), "Exit Menu Editor");
  });
  run();
  EXPECT_FALSE(quit);
}

// Where the terminal reports a press at its cell: a question takes it from anywhere on the
// screen, as on the PC, where the pointer could not leave the box.
struct AnswerCase {
  const char* name;
  // Row 5 is Abort and row 6 is Quit.
  int itemRow;   // Abort or Quit
  int col, row;  // where the answer is pressed
  Button button;
  // At most one of the two is true; with both false the answer was no and the box stays open.
  bool quits, aborts;
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class PressAnywhere : public FileBoxTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PressAnywhere, AnswersTheQuestion) {
  const AnswerCase& c = GetParam();
  // The added macro makes the document differ from the initial one: 5 macros if it is kept, 4 if
  // Abort went through.
  host.act([this](pc::Machine&) {
    mme::setTitle(editor->doc.macros.last->title, "Extra");
    mme::appendMacro(editor->doc);
  });
  openBox();
  host.clickAt(61, c.itemRow).clickAtCell(c.col, c.row, c.button);
  bool boxOpen = false;
  // After a quit this step may not be reached, so boxOpen is looked at only for the cases that do
  // not quit.
  host.check([&](pc::Machine&) { boxOpen = text(2, 59, 9) == "╔═══════╗"; });
  run();
  EXPECT_EQ(quit, c.quits);
  EXPECT_EQ(editor->doc.macroCount, c.aborts ? 4 : 5);
  if (!c.quits) {
    EXPECT_EQ(boxOpen, !c.aborts);
  }
  EXPECT_EQ(host.bells, c.itemRow == 5 ? 1 : 0) << "only the question's own bell";
}

INSTANTIATE_TEST_SUITE_P(
    Questions, PressAnywhere,
    ::testing::Values(AnswerCase{"QuitLeftOnTheMacroList", 6, 20, 20, Button::Left, true, false},
                      AnswerCase{"QuitRightOnTheMenuList", 6, 30, 8, Button::Right, false, false},
                      AnswerCase{"AbortLeftOnTheStatusLine", 5, 20, 24, Button::Left, false, true},
                      AnswerCase{"AbortLeftOnTheTitleBar", 5, 5, 0, Button::Left, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileBoxTest, QuitRestoresTheStartUpDrive) {
  mmetest::TempDir second;
  machine.disk.mapDrive(1, second.path());
  openBox().save("b:menu");
  host.clickAt(61, 6).click(Button::Left);
  run();
  EXPECT_TRUE(quit);
  // The save has made B: the current drive; leaving the editor must bring back C:, number 2.
  EXPECT_EQ(machine.disk.currentDrive(), 2);
}

}  // namespace
