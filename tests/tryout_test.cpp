// The try-out of a compiled image through the scripted host: what the screen shows, what
// is sent and logged, the mouse state and the motion slots, leaving, and refused images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image_reader.h"
#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "pc/machine.h"
#include "pc/scripted_host.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"
#include "support/screen_grid.h"
#include "tryout/image_file.h"
#include "tryout/mouse_state.h"
#include "tryout/try_out.h"
#include "tryout/try_screen.h"

namespace {

using namespace mme;
using mmetest::rowAttrs;
using mmetest::rowText;
using pc::Button;

// The worked example's pop-up "Main": box at column 30, row 12, 8 x 6; Save on row 15,
// Quit on row 16.
constexpr int kMainX = 30, kMainY = 12, kSaveRow = 15, kQuitRow = 16;

// Compiles the document to image bytes. The layout comes first and stores each block's offset in
// the document, which is why the document is not const and why a test can look up imageOffset
// afterwards to patch the bytes. A failed write is reported as a test failure, and the bytes
// collected so far are still returned.
std::vector<uint8_t> imageOf(MenuData& doc) {
  layoutImage(doc);
  MemorySink sink;
  struct : FormatReporter {
    void fail(const char* text) override { ADD_FAILURE() << text; }
  } reporter;
  uint8_t tooLarge = 0xFF;
  EXPECT_EQ(writeImage(doc, sink, reporter, tooLarge), 0);
  return sink.data;
}

// Plays a script against the try-out. A test loads an image, queues clicks, moves, keys and checks
// on the host, and then calls run(), which plays them in order. A check's body therefore runs in
// the middle of run(), on the screen as it is at that point of the script, while expectations on
// the log stand after run().
class TryOutTest : public ::testing::Test {
 protected:
  explicit TryOutTest(bool monochrome = false) : machine(host, pc::MachineConfig{monochrome}) {}

  // Clears the image first so that nothing of an earlier load stays in it. The assertion ends this
  // function but not the test that called it.
  void load(const std::vector<uint8_t>& bytes) {
    image = {};
    const auto fault = readImage(bytes, image);
    ASSERT_FALSE(fault) << fault->text();
  }
  void loadExample() { load(mmetest::readFixture("example.TMU")); }
  // The worked example's document, to change before it is compiled.
  void buildExample() { mmetest::buildExample(doc, state); }
  void loadDocument() { load(imageOf(doc)); }

  // Runs the try-out until the user leaves or the script is used up.
  void run() {
    // Returning by itself means that the user left. When the script is used up the host throws
    // PowerOff instead, and left stays false, which is how a test tells the two endings apart.
    try {
      tryout::runTryOut(machine, image, config);
      left = true;
    } catch (const pc::PowerOff&) {
    }
  }
  // Queues the key like any other input, so it has to come after the checks of the script and
  // before run().
  void leave() { host.keys({'q'}); }

  std::string text(int row, int col = 0, int width = pc::kColumns) const {
    return rowText(machine, row, col, width);
  }
  std::string attrs(int row, int col = 0, int width = pc::kColumns) const {
    return rowAttrs(machine, row, col, width);
  }
  // Joins the two transcript rows with a newline and without their trailing blanks. An empty
  // transcript is therefore "\n", and one that fills a single row ends with "\n".
  std::string transcript() const {
    return mmetest::trimRight(text(tryout::kTranscriptRow)) + "\n" +
           mmetest::trimRight(text(tryout::kTranscriptRow + 1));
  }
  // Whether the menu's box lines stand at its column and row byte for byte, in its attribute;
  // the line of option `lit` inverted inside its frame.
  ::testing::AssertionResult popupShown(const ImageMenu& menu, int lit = -1) const {
    for (size_t line = 0; line < menu.lines.size(); ++line)
      for (size_t i = 0; i < menu.lines[line].size(); ++i) {
        const int col = menu.x + static_cast<int>(i), row = menu.y + static_cast<int>(line);
        // Cells off the screen are skipped, so a box that is cut at an edge can still be compared.
        if (col >= pc::kColumns || row >= pc::kRows) continue;
        const bool inverted = lit >= 0 && static_cast<int>(line) == 3 + lit && i > 0 &&
                              i + 1 < menu.lines[line].size();
        // The stored characters are cast because box-drawing bytes lie above 0x7F and a signed
        // char would compare as negative. The exclusive or with 0x77 flips the colour bits and
        // leaves brightness and blinking alone: 0x07 becomes 0x70.
        const pc::Cell c = machine.video.cell(col, row);
        if (c.ch != static_cast<uint8_t>(menu.lines[line][i]) ||
            c.attr != (inverted ? menu.attribute ^ 0x77 : menu.attribute))
          return ::testing::AssertionFailure() << "cell " << col << ", " << row;
      }
    return ::testing::AssertionSuccess();
  }
  // The sample text's row 13 at the box's columns: what stands there with no pop-up.
  bool mainClosed() const {
    // Relies on the sample text being blank at columns 30 to 37 of rows 12 and 13. A change to
    // that text there needs a change here.
    return text(kMainY + 1, kMainX, 8) == "        " && text(kMainY, kMainX, 8) == "        ";
  }

  // Declared before the machine, which is built on it: members are made in the order they are
  // declared.
  pc::ScriptedHost host;
  pc::Machine machine;
  MenuData doc;
  EditorState state;
  ImageContents image;
  std::vector<std::string> log;
  // The name for the status row, where log lines go, and what happens at the end of a round. The
  // last one counts the round and returns true, which lets the try-out go on; a test may replace
  // it before run(). Both functions hold the fixture's address.
  tryout::TryOutConfig config{"EXAMPLE.TMU",
                              [this](const std::string& line) { log.push_back(line); },
                              [this] { return ++rounds, true; }};
  int rounds = 0;
  bool left = false;
};

TEST_F(TryOutTest, ScreenShowsSampleTextTranscriptAndStatusRow) {
  loadExample();
  host.check([&](pc::Machine& m) {
    EXPECT_EQ(text(0, 0, 18), "C:\\>type NOTES.TXT");
    // Two hex digits stand for each cell, so "0707" is two cells of attribute 07.
    EXPECT_EQ(attrs(0, 0, 2), "0707") << "sample text on black";
    EXPECT_EQ(text(tryout::kRuleRow, 0, 22), "── Sent, newest last ─");
    EXPECT_EQ(transcript(), "\n");
    EXPECT_EQ(mmetest::trimRight(text(24)),
              " Trying EXAMPLE.TMU                     Tab mouse state  Esc, q or Ctrl+C leave");
    EXPECT_EQ(attrs(24, 0, 1), "70");
    EXPECT_TRUE(m.mouse.pointerVisible());
    EXPECT_FALSE(m.video.cursorVisible());
  });
  leave();
  run();
  EXPECT_TRUE(left);
  // Starting and leaving write no log lines of their own.
  EXPECT_TRUE(log.empty());
}

TEST_F(TryOutTest, LeftPressOpensMainDrawnFromItsStoredLines) {
  loadExample();
  const std::vector<uint8_t> bytes = mmetest::readFixture("example.TMU");
  // The pointer starts at 40,12, right of the box's columns 30 to 37, so no option is under it
  // when Main opens.
  host.click(Button::Left).check([&](pc::Machine&) {
    EXPECT_TRUE(popupShown(image.menus[0]));
    for (int line = 0; line < 6; ++line)
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(machine.video.cell(kMainX + i, kMainY + line).ch, bytes[24 + 8 * line + i])
            << "the image's own bytes at offset " << 24 + 8 * line + i;
    EXPECT_EQ(text(kMainY + 1, kMainX, 8), "║ Main ║");
    EXPECT_EQ(attrs(kMainY + 3, kMainX, 8), "0707070707070707") << "nothing lit off the lines";
  });
  leave();
  run();
  EXPECT_EQ(log, (std::vector<std::string>{"Lt_Btn: open menu 1 \"Main\" at 30,12"}));
}

TEST_F(TryOutTest, OptionUnderThePointerIsLitInsideItsFrame) {
  loadExample();
  host.click(Button::Left).move(33, kQuitRow).check([&](pc::Machine&) {
    // Eight cells: the frame at both ends stays 07 and the six between are 70.
    EXPECT_EQ(attrs(kQuitRow, kMainX, 8), "0770707070707007");
    EXPECT_EQ(attrs(kSaveRow, kMainX, 8), "0707070707070707");
  });
  host.move(33, kMainY + 1).check([&](pc::Machine&) {
    EXPECT_EQ(attrs(kQuitRow, kMainX, 8), "0707070707070707") << "the title is no option";
  });
  // Column 30 is the box's left frame, on Save's row but outside the option.
  host.move(kMainX, kSaveRow).check([&](pc::Machine&) {
    EXPECT_EQ(attrs(kSaveRow, kMainX, 8), "0707070707070707") << "the frame is no option";
  });
  leave();
  run();
}

TEST_F(TryOutTest, SaveSendsItsKeysAndOpensMainAgain) {
  loadExample();
  host.click(Button::Left).clickAt(33, kSaveRow).check([&](pc::Machine&) {
    EXPECT_TRUE(popupShown(image.menus[0], 0)) << "Save follows to Main, lit under the pointer";
    EXPECT_EQ(transcript(), "^PGUP [F2]\n");
  });
  // Main is already open again, so this click chooses Save directly, with no click on the slot
  // before it.
  host.clickAt(33, kSaveRow).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "^PGUP [F2] │ ^PGUP [F2]\n") << "a loop waits for the user";
  });
  leave();
  run();
  // Each choice gives two lines, the keys and then the follow action. Choosing an option closes
  // the box without a closing line.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Lt_Btn: open menu 1 \"Main\" at 30,12",
                     "option 1 \"Save\" of menu 1: send ^PGUP [F2]",
                     "option 1 \"Save\" of menu 1: open menu 1 \"Main\" at 30,12",
                     "option 1 \"Save\" of menu 1: send ^PGUP [F2]",
                     "option 1 \"Save\" of menu 1: open menu 1 \"Main\" at 30,12",
                 }));
}

TEST_F(TryOutTest, QuitSendsItsKeysAndTakesItsOwnMouseState) {
  loadExample();
  // The panel is shown first so that the state can be read after the choice. It covers rows 1 to
  // 11 and Main starts at row 12, so neither hides the other.
  host.keys({'\t'}).click(Button::Left).clickAt(33, kQuitRow).check([&](pc::Machine&) {
    EXPECT_TRUE(mainClosed()) << "Quit has no follow action";
    EXPECT_EQ(transcript(), "'q' [CR]\n");
    // Mid_Btn, Lt_Active and Rt_Active as the option sets them; the rest, and the
    // sensitivities of 0, keep what they had.
    EXPECT_EQ(text(2, 35, 30), "Lt_Btn     menu 1 \"Main\"      ");
    EXPECT_EQ(text(3, 35, 30), "Mid_Btn    none               ");
    EXPECT_EQ(text(5, 35, 30), "Up_Active  macro 1 [UP]       ");
    EXPECT_EQ(text(7, 35, 30), "Lt_Active  macro 3 [LFT]      ");
    EXPECT_EQ(text(8, 35, 30), "Rt_Active  macro 4 [RGT]      ");
    EXPECT_EQ(text(9, 35, 16), "X sensitivity 5 ");
    EXPECT_EQ(text(10, 35, 17), "Y sensitivity 10 ");
  });
  leave();
  run();
  // Stops here if the count is wrong, since the lines below index into the log.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "option 2 \"Quit\" of menu 1: send 'q' [CR]");
  EXPECT_EQ(
      log[2],
      "option 2 \"Quit\" of menu 1: state Mid_Btn none, Lt_Active macro 3, Rt_Active macro 4");
}

// An own state that changes a movement slot and a sensitivity: the motion after the
// click fires the new macro at the new distance.
TEST_F(TryOutTest, OwnMouseStateChangesWhatMotionSends) {
  buildExample();
  // Save is the first option, so its next one is Quit.
  MenuOption* quit = doc.menus.first->firstOption->next;
  // macroAt counts from 0 while the log counts from 1, so index 1 is logged as macro 2.
  quit->mouseState.targets[Up_Active] = macroAt(doc, 1);  // "Down" on an upward move
  quit->mouseState.ySensitivity = 16;
  loadDocument();
  // The click leaves the pointer at 33,16. One row up is 8 mickeys, half of the new distance of
  // 16, so nothing is sent yet; the second row makes 16 and fires once.
  host.click(Button::Left).clickAt(33, kQuitRow).move(33, kQuitRow - 1).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "'q' [CR]\n") << "8 mickeys of 16";
  });
  host.move(33, kQuitRow - 2).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "'q' [CR] │ [DN]\n");
  });
  leave();
  run();
  EXPECT_EQ(log.back(), "Up_Active: send [DN] (macro 2)");
}

TEST_F(TryOutTest, RightClickOrAClickOutsideClosesThePopup) {
  loadExample();
  // The first click opens Main through the Lt_Btn slot. With the box open the same button acts on
  // the box, and on the title row it does nothing.
  host.click(Button::Left).move(33, kMainY + 1).click(Button::Left).check([&](pc::Machine&) {
    EXPECT_TRUE(popupShown(image.menus[0])) << "a click on the title chooses nothing";
  });
  host.click(Button::Middle).check([&](pc::Machine&) {
    EXPECT_TRUE(popupShown(image.menus[0])) << "the middle button inside does nothing";
  });
  host.clickAt(33, kSaveRow, Button::Right).check([&](pc::Machine&) {
    EXPECT_TRUE(mainClosed());
    EXPECT_EQ(text(kMainY + 1, 0, 18), "C:\\>              ") << "the sample text is back";
  });
  // Cell 10,5 is outside the box. The click that closes the box is used up by that: it does not
  // also run the Lt_Btn slot, which would open Main again.
  host.click(Button::Left).clickAt(10, 5).check([&](pc::Machine&) { EXPECT_TRUE(mainClosed()); });
  host.check([&](pc::Machine&) { EXPECT_EQ(transcript(), "\n") << "nothing was sent"; });
  leave();
  run();
  // The clicks that changed nothing, on the title and with the middle button, leave no line.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Lt_Btn: open menu 1 \"Main\" at 30,12",
                     "Rt_Btn: close menu 1 \"Main\"",
                     "Lt_Btn: open menu 1 \"Main\" at 30,12",
                     "Lt_Btn: close menu 1 \"Main\"",
                 }));
}

TEST_F(TryOutTest, EachButtonDoesWhatItsSlotSays) {
  buildExample();
  // The slots are set before loadDocument(), which compiles the document as it stands then.
  doc.globalMouseState.targets[Mid_Btn] = macroAt(doc, 0);
  doc.globalMouseState.targets[Rt_Btn] = macroAt(doc, 3);
  loadDocument();
  host.click(Button::Middle).click(Button::Right).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "[UP] │ [RGT]\n");
  });
  leave();
  run();
  EXPECT_EQ(log, (std::vector<std::string>{"Mid_Btn: send [UP] (macro 1)",
                                           "Rt_Btn: send [RGT] (macro 4)"}));
}

TEST_F(TryOutTest, ButtonWithNoneDoesNothing) {
  loadExample();
  host.click(Button::Right).click(Button::Middle).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "\n");
    EXPECT_TRUE(mainClosed());
  });
  leave();
  run();
  EXPECT_TRUE(log.empty());
}

TEST_F(TryOutTest, OptionWithNoKeysSendsNothingAndFollowsAMacro) {
  buildExample();
  PopupMenu* menu = doc.menus.first;
  MenuOption* save = menu->firstOption;
  // Takes Save's own keys away and turns its follow action from Main to the macro at index 2,
  // logged as macro 3. The choice still logs "send none", but the transcript gets no item for it.
  mmetest::setKeys(save->seq, std::vector<int>{});
  mmetest::setFollow(*save, macroAt(doc, 2));
  loadDocument();
  host.click(Button::Left).clickAt(33, kSaveRow).check([&](pc::Machine&) {
    EXPECT_TRUE(mainClosed());
    EXPECT_EQ(transcript(), "[LFT]\n") << "only the follow action's macro";
  });
  leave();
  run();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Lt_Btn: open menu 1 \"Main\" at 30,12",
                     "option 1 \"Save\" of menu 1: send none",
                     "option 1 \"Save\" of menu 1: send [LFT] (macro 3)",
                 }));
}

// Menus in the corners: drawn whole, the bottom one over the status row, and their options
// taken at their rows.
TEST_F(TryOutTest, MenusAtTheScreensEdges) {
  buildExample();
  // Both menus are added after Main, so they are menus[1] and menus[2] in the image.
  PopupMenu* top = mmetest::addMenu(doc, "Top", 0, 0, 0x1E);
  mmetest::setKeys(mmetest::addOption(*top, "T1")->seq, {'t'});
  PopupMenu* bottom = mmetest::addMenu(doc, "Bottom", 0, 0, 0x4F);
  mmetest::setKeys(mmetest::addOption(*bottom, "B1")->seq, {'b'});
  doc.globalMouseState.targets[Rt_Btn] = top;
  doc.globalMouseState.targets[Mid_Btn] = bottom;
  std::vector<uint8_t> bytes = imageOf(doc);
  // The position is patched into the compiled bytes: a menu block holds its column at byte 1 and
  // its row at byte 2, here 70 and 20. The box then ends exactly at column 79 and row 24, and its
  // option stands at row 20 + 3 = 23. The patch needs the offset that imageOf() left in the
  // document.
  bytes[bottom->imageOffset + 1] = 80 - 10;  // its box, 10 x 5, in the bottom right corner
  bytes[bottom->imageOffset + 2] = 25 - 5;
  load(bytes);
  host.click(Button::Right).check([&](pc::Machine&) {
    EXPECT_TRUE(popupShown(image.menus[1]));
    EXPECT_EQ(text(0, 0, 7), "╔═════╗");
  });
  // Choosing T1 closes the top box, so the middle button then works through its slot again and
  // opens the bottom one.
  host.clickAt(2, 3).click(Button::Middle).check([&](pc::Machine&) {
    EXPECT_TRUE(popupShown(image.menus[2]));
    EXPECT_EQ(text(24, 70, 10), "╚════════╝") << "over the status row";
    EXPECT_EQ(text(23, 70, 10), "║   B1   ║");
  });
  host.clickAt(75, 23).check([&](pc::Machine&) {
    EXPECT_TRUE(mmetest::trimRight(text(24)).ends_with("Ctrl+C leave")) << "the status row is back";
    EXPECT_EQ(transcript(), "'t' │ 'b'\n");
  });
  leave();
  run();
}

// A hand-made image may put a box past the right edge: what lies off the screen is left
// out, nothing wraps onto the next row.
TEST_F(TryOutTest, BoxPastTheRightEdgeIsCut) {
  std::vector<uint8_t> bytes = mmetest::readFixture("example.TMU");
  // The box is 8 wide, so from column 76 four cells fit and four fall off the edge.
  bytes[19] = 76;  // the column of Main
  load(bytes);
  host.click(Button::Left).check([&](pc::Machine&) {
    EXPECT_EQ(text(kMainY + 1, 76, 4), "║ Ma");
    // Had row 13 run on past column 79, its last four cells would stand here, at the start of row
    // 14.
    EXPECT_EQ(text(kMainY + 2, 0, 4), "    ");
  });
  // Column 79 is the box's fourth cell, inside the frame, so a cut box still takes clicks on the
  // part that shows.
  host.clickAt(79, kQuitRow).check([&](pc::Machine&) { EXPECT_EQ(transcript(), "'q' [CR]\n"); });
  leave();
  run();
}

// The worked example moves right by Rt_Active every 5 mickeys and down by Dn_Active every
// 10; a cell is 8 mickeys.
TEST_F(TryOutTest, MotionFiresTheMovementSlotsBySensitivity) {
  loadExample();
  // From the start at 40,12 one cell right is 8 mickeys: one send of 5, with 3 kept. The next cell
  // makes 11: two sends, with 1 kept.
  host.move(41, 12).check([&](pc::Machine&) { EXPECT_EQ(transcript(), "[RGT]\n"); });
  host.move(42, 12).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "[RGT] │ [RGT] x 2\n")
        << "16 mickeys: 3 of 5, 1 left; the 2 of one round sent once";
  });
  host.move(42, 13).check(
      [&](pc::Machine&) { EXPECT_EQ(transcript(), "[RGT] │ [RGT] x 2\n") << "8 of 10"; });
  // The first move takes back the 8 mickeys kept from going down. The next two make 16 upwards,
  // enough for one send at a distance of 10.
  host.move(42, 12).move(42, 11).move(42, 10).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "[RGT] │ [RGT] x 2 │ [UP]\n") << "back 8 first, then 16 up";
  });
  leave();
  run();
  EXPECT_EQ(log.back(), "Up_Active: send [UP] (macro 1)");
}

// A flood of motion in one round fires its slot once with the count: one transcript item and
// one log line, however far the pointer went. Each round ends with the log's turn.
TEST_F(TryOutTest, WhatMotionFiresInOneRoundIsSentOnceWithItsCount) {
  loadExample();
  // 39 x 8 is 312 mickeys, which holds 62 whole steps of 5 with 2 left. Downwards 12 x 8 is 96,
  // which holds 9 steps of 10 with 6 left.
  host.move(79, 12).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "[RGT] x 62\n") << "39 cells of 8 mickeys, 5 a move";
  });
  host.move(79, 24).check([&](pc::Machine&) {
    EXPECT_EQ(transcript(), "[RGT] x 62 │ [DN] x 9\n") << "12 rows of 8 mickeys, 10 a move";
  });
  leave();
  run();
  EXPECT_EQ(log, (std::vector<std::string>{"Rt_Active: send [RGT] (macro 4) x 62",
                                           "Dn_Active: send [DN] (macro 2) x 9"}));
  // A lower bound, since the number of rounds without input is not part of what is tested.
  EXPECT_GE(rounds, 3);
}

// A log that can no longer be written ends the try-out at the end of its round.
TEST_F(TryOutTest, ALogThatFailsEndsTheTryOut) {
  loadExample();
  // Reports failure as soon as one line has been logged, so the round of the first move is the
  // last.
  config.endOfRound = [this] { return log.empty(); };
  // No leaving key is queued. If the failure were ignored, the script would run out, left would
  // stay false and the later moves would add log lines.
  host.move(41, 12).move(42, 12).move(43, 12);
  run();
  EXPECT_TRUE(left) << "ended without a key";
  EXPECT_EQ(log, (std::vector<std::string>{"Rt_Active: send [RGT] (macro 4)"}));
}

TEST_F(TryOutTest, MotionInAPopupPointsAndFiresNothing) {
  loadExample();
  // The moves inside the box add up to several cells on both axes. The right click closes it at
  // 35,16, and the single cell moved afterwards sends exactly one [RGT], so none of the earlier
  // motion was saved up.
  host.click(Button::Left).move(33, kSaveRow).move(35, kQuitRow).click(Button::Right);
  host.check([&](pc::Machine&) { EXPECT_EQ(transcript(), "\n"); });
  host.move(36, kQuitRow).check([&](pc::Machine&) { EXPECT_EQ(transcript(), "[RGT]\n"); });
  leave();
  run();
}

TEST_F(TryOutTest, TabShowsAndHidesTheMouseStatePanel) {
  loadExample();
  host.keys({'\t'}).check([&](pc::Machine&) {
    // The panel is 47 columns wide, from column 33 to the right edge at 79.
    EXPECT_EQ(text(1, 33, 32), "┌─ Mouse state now (Tab hides) ─");
    EXPECT_EQ(text(2, 33, 47), "│ Lt_Btn     menu 1 \"Main\"                    │");
    EXPECT_EQ(text(3, 33, 47), "│ Mid_Btn    none                             │");
    EXPECT_EQ(text(5, 33, 47), "│ Up_Active  macro 1 [UP]                     │");
    EXPECT_EQ(text(9, 33, 47), "│ X sensitivity 5 (Pixel/Mickey)              │");
    EXPECT_EQ(text(10, 33, 47), "│ Y sensitivity 10 (Pixel/Mickey)             │");
    EXPECT_EQ(text(11, 33, 2), "└─");
  });
  host.keys({'\t'}).check([&](pc::Machine&) {
    EXPECT_EQ(text(1, 33, 10), ". The imag") << "the sample text under it is back";
  });
  leave();
  run();
}

TEST_F(TryOutTest, EscQAndCtrlCLeave) {
  for (const int key : {27, int{'q'}, 3}) {
    // Each key gets a host and a machine of its own, because one run uses up its script. The
    // fixture's image stays empty here: leaving needs no menus.
    pc::ScriptedHost h;
    pc::Machine m(h);
    h.keys({'x', -72, key});
    // Stays false if the key does not leave, since the script then runs out and PowerOff is
    // thrown.
    bool returned = false;
    try {
      tryout::runTryOut(m, image, config);
      returned = true;
    } catch (const pc::PowerOff&) {
    }
    EXPECT_TRUE(returned) << key;
    EXPECT_EQ(rowText(m, 0, 0, 10), "          ") << "the screen is cleared";
  }
}

TEST_F(TryOutTest, OtherKeysDoNothing) {
  loadExample();
  // A capital Q does not leave, unlike the small one. No leaving key follows, so run() has to end
  // by the script running out.
  host.keys({'Q', -72, 13, ' '}).check([&](pc::Machine&) { EXPECT_EQ(text(0, 0, 4), "C:\\>"); });
  run();
  EXPECT_FALSE(left) << "the script ran out first";
}

class MonochromeTryOutTest : public TryOutTest {
 protected:
  MonochromeTryOutTest() : TryOutTest(true) {}
};

TEST_F(MonochromeTryOutTest, DrawsIntoMonochromeVideoMemory) {
  loadExample();
  // The same script as on the colour adapter. The segment shows which video memory is in use, and
  // the pop-up is read back through the same video interface.
  host.click(Button::Left).check([&](pc::Machine& m) {
    EXPECT_EQ(m.video.segment(), pc::kMonoSegment);
    EXPECT_TRUE(popupShown(image.menus[0]));
    EXPECT_EQ(text(0, 0, 4), "C:\\>");
  });
  leave();
  run();
}

TEST(TryOutMotion, JudgedBySensitivity) {
  // Each case feeds its moves, pairs of horizontal and vertical mickeys, to one judge and lists
  // the slots fired in order, once for each whole distance. Three moves of 4 at a distance of 5 go
  // 4, then 8 (fires, 3 left), then 7 (fires, 2 left). With 8, -8 and -8 at a distance of 10 the
  // sum goes 8, 0, -8 and never reaches it.
  struct Case {
    const char* what;
    int xSensitivity, ySensitivity;
    std::vector<std::pair<int, int>> moves;
    std::vector<Slot> fired;
  } const kCases[] = {
      {"below the distance", 9, 9, {{8, 8}}, {}},
      {"exactly the distance", 8, 8, {{8, 0}}, {Rt_Active}},
      {"the rest carries over", 5, 5, {{4, 0}, {4, 0}, {4, 0}}, {Rt_Active, Rt_Active}},
      {"back the other way takes off first", 10, 10, {{8, 0}, {-8, 0}, {-8, 0}}, {}},
      {"far at once fires as often",
       4,
       4,
       {{-16, 0}},
       {Lt_Active, Lt_Active, Lt_Active, Lt_Active}},
      {"axes apart, horizontal first", 8, 8, {{8, -8}}, {Rt_Active, Up_Active}},
      {"down", 16, 16, {{0, 24}}, {Dn_Active}},
      {"a sensitivity of 0 counts as 1", 0, 0, {{2, 0}}, {Rt_Active, Rt_Active}},
  };
  for (const Case& c : kCases) {
    tryout::CurrentState state;
    state.xSensitivity = static_cast<uint16_t>(c.xSensitivity);
    state.ySensitivity = static_cast<uint16_t>(c.ySensitivity);
    // The judge carries the rest from one move to the next, so it lives for all the moves of a
    // case and is new for the next case.
    tryout::MotionJudge judge;
    std::vector<Slot> fired;
    for (const auto& [dx, dy] : c.moves) {
      const std::vector<Slot> now = judge.add(dx, dy, state);
      fired.insert(fired.end(), now.begin(), now.end());
    }
    EXPECT_EQ(fired, c.fired) << c.what;
  }
}

TEST(TryOutTranscript, WrapsWholeItemsNewestLast) {
  const std::deque<std::string> sent = {"aaaa", "bb", "cccccc", "dd"};
  // A separator takes 3 columns: "aaaa" and "bb" make 9 of the 12, and "cccccc" would make 18, so
  // it starts a new row. The blank after \xB3 also ends the hex escape, which would otherwise
  // swallow a following b or c.
  EXPECT_EQ(tryout::transcriptLines(sent, 12, 2),
            (std::vector<std::string>{"aaaa \xB3 bb", "cccccc \xB3 dd"}));
  EXPECT_EQ(tryout::transcriptLines(sent, 12, 3),
            (std::vector<std::string>{"aaaa \xB3 bb", "cccccc \xB3 dd"}))
      << "no empty rows";
  // With too few rows the oldest ones are dropped, so the newest send stays in sight.
  EXPECT_EQ(tryout::transcriptLines(sent, 12, 1), (std::vector<std::string>{"cccccc \xB3 dd"}));
}

// A send longer than a row goes on over the next rows, broken between key names where it can.
TEST(TryOutTranscript, WrapsALongSendOverRows) {
  // The width is 12 throughout, and `rows` is the most that may be returned. Breaking at a blank
  // drops that blank. "bbbbbbb", a separator of 3 and "cc" make exactly 12, so they still share a
  // row. Thirty characters without a blank give rows of 12, 12 and 6, and with one row allowed the
  // 6 are what is left.
  struct Case {
    const char* what;
    std::deque<std::string> sent;
    int rows;
    std::vector<std::string> lines;
  } const kCases[] = {
      {"a word longer than a row, at the edge",
       {std::string(20, 'x')},
       3,
       {std::string(12, 'x'), std::string(8, 'x')}},
      {"after the last blank that fits",
       {"^PGUP [F2] [CR] 'abc'"},
       3,
       {"^PGUP [F2]", "[CR] 'abc'"}},
      {"a blank right at the edge", {"aaaaaaaaaaaa bbb"}, 3, {"aaaaaaaaaaaa", "bbb"}},
      {"the next send joins its last row",
       {"aaaaaaaa bbbbbbb", "cc"},
       3,
       {"aaaaaaaa", "bbbbbbb \xB3 cc"}},
      {"the rows before it kept",
       {"zz", std::string(30, 'y')},
       4,
       {"zz", std::string(12, 'y'), std::string(12, 'y'), std::string(6, 'y')}},
      {"only its end when the rows are fewer", {std::string(30, 'y')}, 1, {std::string(6, 'y')}},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(tryout::transcriptLines(c.sent, 12, c.rows), c.lines) << c.what;
}

// Malformed images are refused with the byte offset where they go wrong.
TEST(TryOutImageFile, RefusesWhatIsNoWellFormedImage) {
  // Each case spoils this good image in one place, so the offset in the message can be traced to
  // that change. Lt_Btn, for example, gets 0x13, which is 19, one past offset 18 where Main's
  // block begins.
  const std::vector<uint8_t> good = mmetest::readFixture("example.TMU");
  struct Case {
    const char* what;
    size_t offset;
    int value;  // the new byte, or -1 to cut the image there
    const char* error;
  } const kCases[] = {
      {"empty", 0, -1, "offset 0: the image ends inside its header"},
      {"cut in the box lines", 40, -1, "offset 40: the image ends inside the box lines of a menu"},
      {"box width 2", 21, 2, "offset 21: box width 2 outside 4-29"},
      {"broken frame", 24, 'x', "offset 24: line 1 of the box is not framed"},
      {"Lt_Btn names no block", 0, 0x13, "offset 0: Lt_Btn names 19, which is no menu or macro"},
      {"an option record marker", 78, 5, "offset 78: an option record (04) is expected"},
  };
  mmetest::TempDir dir;
  for (const Case& c : kCases) {
    std::vector<uint8_t> bytes = good;
    // A negative value cuts the image so that `offset` is its new length; any other value replaces
    // the one byte there.
    if (c.value < 0)
      bytes.resize(c.offset);
    else
      bytes[c.offset] = static_cast<uint8_t>(c.value);
    dir.write("BAD.TMU", std::string(bytes.begin(), bytes.end()));
    const std::string path = (dir.path() / "BAD.TMU").string();
    ImageContents image;
    std::string error;
    EXPECT_FALSE(tryout::loadImageFile(path, image, error)) << c.what;
    EXPECT_EQ(error, path + ": not a well-formed image: " + c.error) << c.what;
  }
  ImageContents image;
  std::string error;
  // Failures to read are checked up to the opening bracket, since the reason inside it is the
  // system's own wording. A directory exists but cannot be read as a file, so it is refused in the
  // same way.
  EXPECT_FALSE(tryout::loadImageFile((dir.path() / "NONE.TMU").string(), image, error));
  EXPECT_NE(error.find("NONE.TMU: cannot read ("), std::string::npos) << error;
  EXPECT_FALSE(tryout::loadImageFile(dir.path().string(), image, error));
  EXPECT_NE(error.find(": cannot read ("), std::string::npos) << error;
  dir.write("GOOD.TMU", std::string(good.begin(), good.end()));
  // The unchanged bytes load, which shows that the refusals above come from the changes and not
  // from the way the file is written.
  EXPECT_TRUE(tryout::loadImageFile((dir.path() / "GOOD.TMU").string(), image, error)) << error;
  EXPECT_EQ(image.menus.size(), 1u);
}

// A menu text file is the likeliest wrong file to try: it is named, with the way to an image.
TEST(TryOutImageFile, NamesAMenuTextFileAndHowToCompileIt) {
  mmetest::TempDir dir;
  const std::vector<uint8_t> text = mmetest::readFixture("example.TMT");
  dir.write("MENU.TMT", std::string(text.begin(), text.end()));
  const std::string path = (dir.path() / "MENU.TMT").string();
  ImageContents image;
  std::string error;
  EXPECT_FALSE(tryout::loadImageFile(path, image, error));
  EXPECT_EQ(error, path + ": looks like a menu text file (compile it first: mmetool compile " +
                       path + ")");
  // Begins with numbers much as a menu text file might, but does not go on like one, so it gets
  // the ordinary message with an offset instead of the advice to compile.
  dir.write("NOTES.TXT", "5 10 0 4 but no slots\n");
  EXPECT_FALSE(tryout::loadImageFile((dir.path() / "NOTES.TXT").string(), image, error));
  EXPECT_NE(error.find(": not a well-formed image: "), std::string::npos)
      << "only what starts as a text file does is named one: " << error;
}

// A host that keeps its files on a PC drive names them as the PC does, with its own advice.
TEST(TryOutImageFile, NamesTheFileAsTheHostSays) {
  mmetest::TempDir dir;
  const std::vector<uint8_t> text = mmetest::readFixture("example.TMT");
  // Menu text under an image's name: it has to be recognised by its content, as the extension says
  // otherwise.
  dir.write("MENU.TMU", std::string(text.begin(), text.end()));
  // The name shown in messages and the advice put in brackets. The file itself is still opened by
  // its real path, which does not appear in the message.
  const tryout::ImageFileNaming naming{"C:MENU.TMU", "save it in the editor"};
  ImageContents image;
  std::string error;
  EXPECT_FALSE(tryout::loadImageFile((dir.path() / "MENU.TMU").string(), naming, image, error));
  EXPECT_EQ(error, "C:MENU.TMU: looks like a menu text file (save it in the editor)");
  EXPECT_FALSE(
      tryout::loadImageFile((dir.path() / "NONE.TMU").string(), {"C:NONE.TMU", ""}, image, error));
  // Searching backwards from position 0 can match at the very start and nowhere else, so this
  // checks that the message begins with the PC name.
  EXPECT_EQ(error.rfind("C:NONE.TMU: cannot read (", 0), 0u) << error;
}

}  // namespace
