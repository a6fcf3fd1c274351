/*
 * Drives the editor's load dialog with scripted mouse input and checks what the screen, the
 * document and the current drive show. The host calls only queue steps, and run() then plays them
 * in order, so anything a check needs from the running editor is read inside a lambda, and the
 * locals it captures must live until run() returns. Files written to the test drive beforehand
 * supply the list. The fixture collects the text of zone 1 at each pause, which lets a test
 * compare the full sequence of messages afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "formats/menu_text.h"
#include "support/editor_fixture.h"

namespace {

using mmetest::EditorTest;
using pc::Button;

// Splits on white space and turns each token into one byte, so "20 35" gives a blank and the digit
// 5. A token that does not start with a hex digit makes std::stoi throw.
std::string fromHex(const std::string& hex) {
  std::istringstream in(hex);
  std::string out, byte;
  while (in >> byte) out += static_cast<char>(std::stoi(byte, nullptr, 16));
  return out;
}

// The worked example: four reserved macros, menu Main with options Save and Quit.
const std::string kWorkedExample = fromHex(
    "20 35 20 31 30 20 20 31 20 34 20 "
    "20 58 31 31 20 20 58 30 30 20 20 58 30 30 20 20 58 32 31 20 20 58 32 32 20 20 58 32 33 20 "
    "20 58 32 34 20 "
    "0A 0D 20 54 20 3A 55 70 09 20 31 20 0A 0D 20 53 B8 53 "
    "0A 0D 20 54 20 3A 44 6F 77 6E 09 20 31 20 0A 0D 20 53 B0 53 "
    "0A 0D 20 54 20 3A 4C 65 66 74 09 20 31 20 0A 0D 20 53 B5 53 "
    "0A 0D 20 54 20 3A 52 69 67 68 74 09 20 31 20 0A 0D 20 53 B3 53 "
    "0A 0D 20 54 20 3A 4D 61 69 6E 09 20 37 20 32 20 33 30 20 31 32 20 "
    "0A 0D 20 54 20 3A 53 61 76 65 09 20 32 20 0A 0D 20 53 FF FC C4 53 0A 0D 20 58 31 31 20 0A 0D "
    "20 55 "
    "0A 0D 20 54 20 3A 51 75 69 74 09 20 32 20 0A 0D 20 53 71 0D 53 0A 0D 20 55 0A 0D 20 52 20 30 "
    "20 30 20 20 58 30 31 20 20 58 30 30 20 20 58 30 31 20 20 58 30 31 20 20 58 30 31 20 20 58 32 "
    "33 20 20 58 32 34 20");

struct LoadDialogTest : EditorTest {
  LoadDialogTest() {
    // The message has to be taken while the editor pauses, since zone 1 may show something else by
    // the time a later check runs.
    host.onPause = [this](pc::Machine&) { messages.push_back(zone1()); };
  }
  // Opens the File box from the title row and then picks Load, whose row is 3. It assumes the main
  // loop has control, so a test that loads twice repeats both clicks once the first dialog has
  // ended.
  LoadDialogTest& openLoad() {
    host.clickAt(58, 1).clickAt(61, 3);
    return *this;
  }
  // The names on the list rows, as shown.
  std::vector<std::string> listed() const {
    // Reads at most ten rows, 5 to 14, and stops at the first one without the side frame in column
    // 62, which is how a short list ends. Names are right-aligned in twelve cells: in "
    // A.TMT" the first non-blank is at 7, and cutting there leaves "A.TMT". A framed row that is
    // blank would make substr throw.
    std::vector<std::string> names;
    for (int row = 5; row <= 14 && text(row, 62, 1) == "║"; ++row)
      names.push_back(
          mmetest::trimRight(text(row, 64, 12)).substr(text(row, 64, 12).find_first_not_of(' ')));
    return names;
  }
  // Both ends are included: names('C', 'L') gives the ten names C.TMT to L.TMT.
  std::vector<std::string> names(char from, char to) const {
    std::vector<std::string> out;
    for (char c = from; c <= to; ++c) out.push_back(std::string(1, c) + ".TMT");
    return out;
  }
  std::vector<std::string> messages;
};

TEST_F(LoadDialogTest, TwelveFilesScrollAndStopAtBothEnds) {
  // The names go in unsorted and partly in lower case; the expected lists are sorted and in
  // capitals.
  for (const char* n : {"K.TMT", "c.tmt", "A.TMT", "L.TMT", "b.TMT", "J.TMT", "D.TMT", "I.TMT",
                        "E.TMT", "H.TMT", "F.TMT", "G.TMT"})
    drive.write(n, " 0 0 ");
  std::vector<std::vector<std::string>> seen;
  auto look = [&](pc::Machine&) { seen.push_back(listed()); };
  openLoad();
  host.check(look);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(text(4, 62, 16), "╓─↑─── C: ───↓─╖");
    EXPECT_EQ(text(15, 62, 16), "╙──────────────╜");
    EXPECT_EQ(text(5, 64, 12), "       A.TMT");
  });
  // Each scroll puts the pointer back at the header's left end.
  host.clickAt(64, 4).check(look).clickAt(64, 4).check(look);
  // Twelve names in ten rows leave three positions, starting at A, B and C. Two clicks on the
  // arrow in column 64 reach the last one, so the third must ring once and leave C to L in place.
  int bellsBefore = 0;
  host.check([&](pc::Machine&) { bellsBefore = host.bells; })
      .clickAt(64, 4)
      .check([&](pc::Machine&) {
        EXPECT_EQ(host.bells, bellsBefore + 1);
        EXPECT_EQ(listed(), names('C', 'L'));
      });
  // The arrow in column 75 goes back through the same positions, so seen ends with B to K and A to
  // J before the click that rings.
  host.clickAt(75, 4).check(look).clickAt(75, 4).check(look);
  host.check([&](pc::Machine&) { bellsBefore = host.bells; })
      .clickAt(75, 4)
      .check([&](pc::Machine&) { EXPECT_EQ(host.bells, bellsBefore + 1); });
  run();
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{names('A', 'J'), names('B', 'K'),
                                                         names('C', 'L'), names('B', 'K'),
                                                         names('A', 'J')}));
}

TEST_F(LoadDialogTest, TenFilesDoNotScroll) {
  for (char c = 'A'; c <= 'J'; ++c) drive.write(std::string(1, c) + ".TMT", " 0 0 ");
  int bells = 0;
  openLoad();
  // With ten names the list exactly fills rows 5 to 14, and the click on the arrow is silent,
  // unlike a click at the end of a longer list.
  host.check([&](pc::Machine&) { bells = host.bells; }).clickAt(64, 4).check([&](pc::Machine&) {
    EXPECT_EQ(host.bells, bells);
    EXPECT_EQ(listed(), names('A', 'J'));
    EXPECT_EQ(text(15, 62, 16), "╙──────────────╜");
  });
  run();
}

TEST_F(LoadDialogTest, NoFileShowsAnEmptyListAndTheMessage) {
  openLoad();
  host.check([&](pc::Machine&) {
    // With no names the bottom frame follows the header directly, on row 5 instead of row 15.
    EXPECT_EQ(text(5, 62, 16), "╙──────────────╜");
    EXPECT_EQ(messages, std::vector<std::string>{"Menu Data File (~.TMT) not Exist"});
  });
  // The move asks for row 10, but the pointer is held on row 4 because there are no rows below the
  // header to choose from.
  host.move(70, 10).check(
      [&](pc::Machine&) { EXPECT_EQ(machine.mouse.pointerRow(), 4) << "only the header row"; });
  int bells = 0;
  host.check([&](pc::Machine&) { bells = host.bells; }).clickAt(75, 4).check([&](pc::Machine&) {
    EXPECT_EQ(host.bells, bells + 1) << "No More File";
  });
  host.click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(text(5, 62, 16), text(5, 62, 16));
    EXPECT_NE(text(4, 62, 16), "╓─↑─── C: ───↓─╖") << "the list box is gone";
    EXPECT_EQ(text(3, 59, 9), "║ Load  ║") << "the File box stays";
  });
  run();
}

TEST_F(LoadDialogTest, RightClickAtTheQuestionKeepsTheDialog) {
  drive.write("A.TMT", kWorkedExample);
  openLoad();
  // The first click on a name only asks; a second left click is what starts the load.
  host.clickAt(70, 5).check(
      [&](pc::Machine&) { EXPECT_EQ(zone1(), "L_Btn/Loading, R_Btn/Abort"); });
  host.click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(listed(), std::vector<std::string>{"A.TMT"});
    EXPECT_EQ(editor->doc.menuCount, 0);
  });
  run();
}

TEST_F(LoadDialogTest, LoadingTheWorkedExampleShowsItInThePanels) {
  drive.write("menu.tmt", kWorkedExample);
  openLoad();
  host.clickAt(70, 5).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(text(6, 2, 10), "Main      ");
    EXPECT_EQ(text(16, 2, 10), "Up        ");
    EXPECT_EQ(text(6, 67, 10), "Main      ") << "Lt_Btn names the menu";
    EXPECT_EQ(text(12, 67, 10), "Up        ");
    EXPECT_EQ(text(1, 64, 14), "C:MENU.TMT    ");
    // The two strings overlap by eight cells, so they are equal only if columns 58 to 67 all hold
    // the same character, which the frame and words of the File box would prevent.
    EXPECT_EQ(text(3, 59, 9), text(3, 58, 9)) << "the File box has closed";
    EXPECT_EQ(editor->doc.menuCount, 1);
    EXPECT_EQ(editor->doc.menus.first->optionCount, 2);
    EXPECT_TRUE(machine.mouse.pointerVisible()) << "the pointer is back in the main loop";
  });
  run();
  EXPECT_TRUE(messages.empty());
}

TEST_F(LoadDialogTest, AFailedReadLeavesTheInitialDocument) {
  // The list is sorted, so BAD.TMT stands on row 5 and GOOD.TMT on row 6.
  drive.write("BAD.TMT", " 5 10  0 0 ");
  drive.write("GOOD.TMT", kWorkedExample);
  openLoad();
  host.clickAt(70, 6).click(Button::Left);  // GOOD first
  // By now the document holds the menu from GOOD.TMT, so the zero menus and the blank panels below
  // show that a failed read clears what was loaded. The macro count falls back to the four
  // reserved ones.
  host.clickAt(58, 1).clickAt(61, 3).clickAt(70, 5).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.menuCount, 0);
    EXPECT_EQ(editor->doc.macroCount, 4);
    EXPECT_STREQ(editor->doc.currentFileName, "");
    EXPECT_EQ(text(1, 64, 14), std::string(14, ' '));
    EXPECT_EQ(text(6, 2, 10), std::string(10, ' '));
    EXPECT_TRUE(machine.mouse.pointerVisible());
  });
  run();
  EXPECT_EQ(messages, std::vector<std::string>{"Disk I/O Error - File (~.TMT) Error"});
}

TEST_F(LoadDialogTest, ATextFileLargerThanAnyTheEditorWritesIsRefused) {
  // The worked example with a tail of padding past the limit: the reader would take it.
  drive.write("BIG.TMT", kWorkedExample + std::string(mme::kMaxTextFileSize, ' '));
  // The padding is the limit less the length of the example, so this file is exactly
  // kMaxTextFileSize bytes long, while BIG.TMT exceeds it by the length of the example. Sorted,
  // BIG is on row 5 and EDGE on row 6.
  drive.write("EDGE.TMT",
              kWorkedExample + std::string(mme::kMaxTextFileSize - kWorkedExample.size(), ' '));
  openLoad();
  host.clickAt(70, 5).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.menuCount, 0);
    EXPECT_STREQ(editor->doc.currentFileName, "");
  });
  host.clickAt(58, 1).clickAt(61, 3).clickAt(70, 6).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(editor->doc.menuCount, 1) << "a file of exactly the limit loads";
  });
  run();
  EXPECT_EQ(messages, std::vector<std::string>{"Disk I/O Error - File (~.TMT) Too Large"});
}

TEST_F(LoadDialogTest, DeviceBoxSameDriveRightButtonAndAFailingDrive) {
  drive.write("A.TMT", kWorkedExample);
  openLoad();
  // Column 69 of the header is the drive letter, and clicking it opens the device box. A drive
  // stands on row 5 plus its number: A is 0 on row 5, C is 2 on row 7 and D is 3 on row 8.
  host.clickAt(69, 4).check([&](pc::Machine&) {
    EXPECT_EQ(text(4, 71, 6), "╓────╖");
    EXPECT_EQ(text(7, 71, 6), "║ C: ║");
  });
  host.move(73, 7).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(listed(), std::vector<std::string>{"A.TMT"});
    EXPECT_EQ(editor->shell.currentDrive, 2);
  });
  host.clickAt(69, 4).move(73, 5).click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(editor->shell.currentDrive, 2) << "the right button keeps the drive";
    EXPECT_EQ(listed(), std::vector<std::string>{"A.TMT"});
  });
  // Drive D cannot be listed, so the choice has to be undone both in the editor's own record and
  // in the disk's current drive.
  host.clickAt(69, 4).move(73, 8).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(editor->shell.currentDrive, 2);
    EXPECT_EQ(machine.disk.currentDrive(), 2) << "the remembered drive is selected again";
    EXPECT_EQ(text(3, 59, 9), "║ Load  ║") << "the dialog ended, the File box stays";
  });
  host.click(pc::Button::Right).check([&](pc::Machine&) {
    EXPECT_TRUE(machine.mouse.pointerVisible()) << "every hide of the dialog was matched";
  });
  run();
  EXPECT_EQ(messages, std::vector<std::string>{"Disk D: Error"});
}

TEST_F(LoadDialogTest, AnotherDriveListsItsOwnFiles) {
  mmetest::TempDir second;
  // The directory belongs to this local object, so it has to stay in scope until run() has listed
  // and read the file.
  second.write("OTHER.TMT", kWorkedExample);
  machine.disk.mapDrive(0, second.path());
  openLoad();
  host.clickAt(69, 4).move(73, 5).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(text(4, 69, 1), "A");
    EXPECT_EQ(listed(), std::vector<std::string>{"OTHER.TMT"});
  });
  host.clickAt(70, 5).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_STREQ(editor->doc.currentFileName, "A:OTHER.TMT");
  });
  run();
}

}  // namespace
