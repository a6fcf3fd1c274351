/*
 * Runs the text and number entry boxes, the yes/no question and the input reader against a
 * scripted host, and checks screen cells, attributes, bells, pauses and return values. A test
 * queues keys, mouse events and checks on the host first, then calls a widget that takes them
 * while it waits, so the queue must hold something that ends the wait. Checks queued between keys
 * see the screen in mid-entry; expectations after the call see what is left behind. The drawing
 * calls take column before row, while text() and attrs() take row before column.
 */
#include "screen/widgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/editor_fixture.h"

namespace {

using mmetest::EditorTest;
using pc::Button;

struct WidgetsTest : EditorTest {
  void SetUp() override { startEditor(); }
  mme::Screen& scr() { return editor->scr; }

  // The buffer holds 25 characters and the terminator, and strcpy does not check the length, so
  // start must not be longer than that.
  std::string runEditText(int col = 30, int row = 10, int keepText = 0, const char* start = "") {
    char buffer[26] = {};
    std::strcpy(buffer, start);
    mme::EntryBoxSave save;
    mme::editText(scr(), col, row, "Menu", buffer, keepText, save);
    return buffer;
  }
  // The value starts at 12345, which no test expects back, so an entry that left it unset would be
  // noticed. The limits go in as max, then min.
  int runEditNumber(int max, int min) {
    int16_t value = 12345;
    mme::EntryBoxSave save;
    mme::editNumber(scr(), 30, 10, "X_LOC", value, max, min, save);
    return value;
  }
};

TEST_F(WidgetsTest, FieldValueRules) {
  mme::Macro m;
  mme::setTitle(m.title, "Twelve chars");
  struct Case {
    mme::Target target;
    mme::FieldKind kind;
    const char* shown;
  } cases[] = {
      {mme::Target(), mme::kFieldGlobal, "NO DEFINED"},
      {mme::Target(), mme::kFieldOption, "NO DEFINED"},
      {mme::Target::noChange(), mme::kFieldOption, "NO CHANGE "},
      {mme::Target(), mme::kFieldPlain, "          "},
      {mme::Target(&m), mme::kFieldPlain, "Twelve cha"},
  };
  for (const Case& c : cases) {
    // Twelve marks lie under a field of ten cells. Reading eleven back shows that the value is
    // padded over the whole field and that the mark just after it survives.
    scr().writeText(0, 3, "#", 12, 0x07);
    mme::drawFieldValue(scr(), 0, 3, c.target, 10, c.kind);
    EXPECT_EQ(text(3, 0, 11), std::string(c.shown) + "#");
    EXPECT_EQ(attrs(3, 9, 1), "1A");
  }
  // Drawn over the longer title from the loop, so the blanks show that the old tail is wiped.
  mme::setTitle(m.title, "abc");
  mme::drawFieldValue(scr(), 0, 3, mme::Target(&m), 10, mme::kFieldPlain);
  EXPECT_EQ(text(3, 0, 10), "abc       ");
}

TEST_F(WidgetsTest, EntryBoxCentresItsLabel) {
  mme::drawEntryBox(scr(), 30, 10, "OPTION");
  EXPECT_EQ(text(10, 30, 12), "╔══OPTION══╗");
  EXPECT_EQ(text(11, 30, 12), "║          ║");
  EXPECT_EQ(text(12, 30, 12), "╚══════════╝");
  // Two hex digits per cell: three frame cells in 07, then the first label letter in 4F. The six
  // letters of OPTION leave four of the ten inner cells, two on each side.
  EXPECT_EQ(attrs(10, 30, 4), "0707074F");
  // Twelve characters do not fit ten cells, so the box shows the last ten while zone 2 shows them
  // all. A shorter value is set against the right edge.
  mme::drawEntryValue(scr(), 30, 10, "abcdefghijkl");
  EXPECT_EQ(text(11, 31, 10), "cdefghijkl");
  EXPECT_EQ(zone2(), "abcdefghijkl");
  mme::drawEntryValue(scr(), 30, 10, "ab");
  EXPECT_EQ(text(11, 31, 10), "        ab");
  EXPECT_EQ(attrs(11, 31, 1), "0E");
}

TEST_F(WidgetsTest, EditTextIsKeptOnTheScreen) {
  // The box is 12 cells wide and 3 high. Asked for at (75, 23) it would run past column 79, so it
  // is moved to (68, 21) and its bottom edge lands on row 23.
  host.check([&](pc::Machine&) {
        EXPECT_EQ(text(21, 68, 12), "╔═══Menu═══╗");
        EXPECT_EQ(text(23, 68, 12), "╚══════════╝");
      })
      .keys({13});
  const auto before = mmetest::screenText(machine);
  runEditText(75, 23);
  EXPECT_EQ(mmetest::screenText(machine), before) << "the screen under the box comes back";
}

TEST_F(WidgetsTest, EditTextKeepsTwentyFiveCharacters) {
  // Of the 26 letters the last is refused: the text stays at 25, and the message pauses once.
  host.type("abcdefghijklmnopqrstuvwxyz").keys({13});
  EXPECT_EQ(runEditText(), "abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(host.pauses, 1) << "one Too Long message with its pause";
}

TEST_F(WidgetsTest, EditTextShowsTooLongWhileItPauses) {
  std::string during;
  host.type("abcdefghijklmnopqrstuvwxy").check([&](pc::Machine&) { during = zone2(); });
  // By the time the script goes on after the refused z, zone 1 has been cleared again.
  host.type("z").check([&](pc::Machine&) { EXPECT_EQ(zone1(), ""); }).keys({13});
  runEditText();
  EXPECT_EQ(during, "abcdefghijklmnopqrstuvwxy");
}

TEST_F(WidgetsTest, EditTextEndings) {
  // The cases share one host, so each script must bring its own ending; events left unread would
  // fall to the next case.
  struct Case {
    const char* name;
    std::function<void(pc::ScriptedHost&)> script;
    std::string result;
  } cases[] = {
      {"backspace on empty",
       [](auto& h) {
         h.keys({8, -83}).type("ab").keys({13});
       },
       "ab"},
      {"backspace deletes", [](auto& h) { h.type("abc").keys({8}).keys({13}); }, "ab"},
      {"right click cancels", [](auto& h) { h.type("abc").click(Button::Right); }, ""},
      {"left click accepts", [](auto& h) { h.type("abc").click(Button::Left); }, "abc"},
      {"held button does not end",
       [](auto& h) { h.press(Button::Left).type("x").release(Button::Left); }, "x"},
  };
  for (auto& c : cases) {
    pc::ScriptedHost& h = host;
    // A right click returns empty text even after abc was typed, while a left click keeps it. With
    // the button held, x is still taken and the release ends the entry.
    c.script(h);
    EXPECT_EQ(runEditText(), c.result) << c.name;
  }
}

TEST_F(WidgetsTest, EditTextRefusesCharactersWithTheBell) {
  // Four characters and three key codes are refused, which makes the seven bells. A refusal of
  // this kind rings without a pause, unlike text that is too long.
  host.type("a{|}~").keys({-59, 200, 9}).keys({13});
  EXPECT_EQ(runEditText(), "a");
  EXPECT_EQ(host.bells, 7);
  EXPECT_EQ(host.pauses, 0);
}

TEST_F(WidgetsTest, EditTextKeepsTheTextItWasGiven) {
  // With keepText set, the given text is already there before the first key, and typing goes on at
  // its end.
  host.check([&](pc::Machine&) { EXPECT_EQ(zone2(), "C:MENU.TMT"); }).type("X").keys({13});
  EXPECT_EQ(runEditText(62, 5, 1, "C:MENU.TMT"), "C:MENU.TMTX");
}

TEST_F(WidgetsTest, EditNumberTooLargeStartsAgain) {
  // The limit is tested at each digit, not at Enter: 8 passes, 80 is over 79, and the field is
  // emptied at once. The 79 that follows is therefore a new number, not 8079.
  host.type("80")
      .check([&](pc::Machine&) {
        EXPECT_EQ(zone1(), "Too Large ( Max=   79 )");
        EXPECT_EQ(text(11, 31, 10), std::string(10, ' '));
        EXPECT_EQ(zone2(), "");
      })
      .type("79")
      .keys({13});
  EXPECT_EQ(runEditNumber(79, 0), 79);
  EXPECT_EQ(zone1(), "") << "the message goes when the box closes";
}

TEST_F(WidgetsTest, EditNumberOutcomes) {
  // A result of -1 means no number was entered. A number that is too large empties the field, so
  // the Enter after it ends an empty entry. 65537 would become 1 if it were cut to 16 bits, and so
  // pass as valid; it has to be compared before that.
  struct Case {
    const char* typed;
    int max, min;
    int result;
    const char* message;  // in zone 1 just before Enter, "" for none
  } cases[] = {
      {"", 79, 0, -1, ""},
      {"79", 79, 0, 79, ""},
      {"0", 32767, 1, -1, "Too small ( Min=    1 )"},
      {"32767", 32767, 1, 32767, ""},
      {"123456", 32767, 1, -1, "Too Large ( Max=32767 )"},
      {"32768", 32767, 1, -1, "Too Large ( Max=32767 )"},
      {"65537", 32767, 1, -1, "Too Large ( Max=32767 )"},
      {"99999", 32767, 0, -1, "Too Large ( Max=32767 )"},
  };
  for (const Case& c : cases) {
    std::string message;
    host.type(c.typed).check([&](pc::Machine&) { message = zone1(); }).keys({13});
    // The minimum is judged only at Enter, since a small first digit may still grow. The message
    // is therefore read again after Enter, and the entry, still open, needs the right click to
    // end.
    if (std::string(c.message).rfind("Too small", 0) == 0)
      host.check([&](pc::Machine&) { message = zone1(); }).click(Button::Right);
    EXPECT_EQ(runEditNumber(c.max, c.min), c.result) << c.typed;
    EXPECT_EQ(message, c.message) << c.typed;
  }
}

TEST_F(WidgetsTest, EditNumberRightClickCancels) {
  host.type("12").click(Button::Right);
  EXPECT_EQ(runEditNumber(79, 0), -1);
}

TEST_F(WidgetsTest, ReadInputReturnsOnThePollAfterTheRelease) {
  bool returned = false;
  // The check runs inside readInput, between press and release, when the flag must still be false.
  // The release is what completes the click.
  host.press(Button::Left)
      .check([&](pc::Machine&) { EXPECT_FALSE(returned); })
      .release(Button::Left);
  EXPECT_EQ(mme::readInput(scr(), mme::kClickMode), 0);
  returned = true;
  EXPECT_EQ(scr().leftClick, mme::kClicked);
}

TEST_F(WidgetsTest, ReadInputKeyWinsOverTheMouse) {
  // One script step supplies both a full click and a key. A mouse event would return 0, so getting
  // 'k' shows which is preferred.
  host.act([](pc::Machine& m) {
    m.mouse.hostButton(Button::Left, true);
    m.mouse.hostButton(Button::Left, false);
    m.keyboard.type('k');
  });
  scr().pollMouse();
  scr().pollMouse();
  EXPECT_EQ(mme::readInput(scr(), mme::kClickMode), 'k');
}

TEST_F(WidgetsTest, ReadInputMotionModeReportsCellsAndKeepsTheSums) {
  scr().motionSumX = scr().motionSumY = 0;
  // Eight units of motion make one cell, so a sum of 16 is column 2. The second read finds the
  // sums still standing and reports them again without taking the second move, which would have
  // made 24. Once they are cleared, that move gives 8 and -8, or one column right and one row up.
  host.move(42, 12).move(43, 11);
  EXPECT_EQ(mme::readInput(scr(), mme::kMotionMode), 0);
  EXPECT_EQ(scr().mouseCol, 2);
  EXPECT_EQ(scr().mouseRow, 0);
  EXPECT_EQ(scr().motionSumX, 16);
  EXPECT_EQ(mme::readInput(scr(), mme::kMotionMode), 0);
  EXPECT_EQ(scr().motionSumX, 16) << "only the caller clears the sums";
  EXPECT_EQ(scr().mouseCol, 2);
  scr().motionSumX = scr().motionSumY = 0;
  EXPECT_EQ(mme::readInput(scr(), mme::kMotionMode), 0);
  EXPECT_EQ(scr().motionSumX, 8);
  EXPECT_EQ(scr().motionSumY, -8);
  EXPECT_EQ(scr().mouseCol, 1);
  EXPECT_EQ(scr().mouseRow, -1);
}

TEST_F(WidgetsTest, ReadInputMotionModeReturnsOnAnyButtonState) {
  // No release is queued: motion mode returns while the button is still held, where click mode
  // would wait.
  host.press(Button::Right);
  EXPECT_EQ(mme::readInput(scr(), mme::kMotionMode), 0);
  EXPECT_EQ(scr().rightClick, mme::kHeld);
}

TEST_F(WidgetsTest, ReadInputMotionModeReturnsWhileTheMiddleButtonIsDown) {
  host.press(Button::Middle);
  EXPECT_EQ(mme::readInput(scr(), mme::kMotionMode), 0);
  EXPECT_TRUE(scr().middleDown());
  EXPECT_EQ(scr().leftClick, mme::kIdle);
  EXPECT_EQ(scr().rightClick, mme::kIdle);
}

// What is typed while a message pauses stays for the entry to read next.
struct TypedDuringAPause {
  const char* name;
  std::string typed;         // the last key brings a message
  std::vector<int> inPause;  // typed while it stands
  // Chooses runEditNumber or runEditText; a number is turned into text for the comparison, so a
  // cancelled one reads "-1".
  bool number;
  std::string result;
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the raw bytes
// of the case.
void PrintTo(const TypedDuringAPause& c, std::ostream* out) {
  *out << c.name;
}

// 9999 fits under 32767 and the fifth 9 does not, so the field is empty when the pause keys are
// read. In the title case 25 of the 26 letters stay, the backspace leaves 24, and b follows them.
const TypedDuringAPause kTypedDuringAPause[] = {
    {"NumberTooLargeThenFourAndEnter", "99999", {'4', 13}, true, "4"},
    {"NumberTooLargeThenEnterCancels", "99999", {13}, true, "-1"},
    {"TitleTooLongThenBackspaceAndEnter",
     std::string(26, 'a'),
     {8, 'b', 13},
     false,
     std::string(24, 'a') + "b"},
};

class KeysTypedDuringAPause : public WidgetsTest,
                              public ::testing::WithParamInterface<TypedDuringAPause> {};

TEST_P(KeysTypedDuringAPause, AreReadNext) {
  const TypedDuringAPause& c = GetParam();
  // The script itself holds no Enter. The only one comes from this pause, so the entry could not
  // end properly if keys typed meanwhile were dropped.
  host.onPause = [&c](pc::Machine& m) {
    for (int key : c.inPause) m.keyboard.type(key);
  };
  host.type(c.typed);
  const std::string result = c.number ? std::to_string(runEditNumber(32767, 0)) : runEditText();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(host.pauses, 1);
  EXPECT_TRUE(host.done()) << "the keys typed in the pause ended the entry";
}

INSTANTIATE_TEST_SUITE_P(Entries, KeysTypedDuringAPause, ::testing::ValuesIn(kTypedDuringAPause),
                         [](const auto& info) { return std::string(info.param.name); });

// The typed text ends at the field's last cell, where the next character goes.
TEST_F(WidgetsTest, TheEntryCursorStandsInsideTheFrame) {
  // The variable text hides the fixture's text() in this test.
  struct Seen {
    bool visible = false;
    int col = 0, row = 0;
  } text, clamped, number;
  // The returned check writes through a reference when the script reaches it, so the Seen objects
  // must outlive the entry calls.
  auto look = [&](Seen& seen) {
    return [&](pc::Machine& m) {
      seen = {m.video.cursorVisible(), m.video.cursorCol(), m.video.cursorRow()};
    };
  };
  host.check(look(text)).type("abc").keys({13});
  runEditText(30, 10);
  host.check(look(clamped)).keys({13});
  runEditText(75, 23);
  host.check(look(number)).keys({13});
  runEditNumber(79, 0);
  EXPECT_TRUE(text.visible);
  // The box starts at column 30 and its last inner cell is 30 + 10, one row below the top edge.
  // For the moved box the same sum is 68 + 10 = 78.
  EXPECT_EQ(text.col, 40);
  EXPECT_EQ(text.row, 11);
  EXPECT_EQ(clamped.col, 78) << "the box moved to (68, 21)";
  EXPECT_EQ(clamped.row, 22);
  EXPECT_TRUE(number.visible);
  EXPECT_EQ(number.col, 40);
  EXPECT_EQ(number.row, 11);
  EXPECT_FALSE(machine.video.cursorVisible()) << "hidden again when the box closes";
}

// Range columns 20-29, rows 5-9, as a box confines it; the press is reported at (60, 20).
struct AnswerCase {
  const char* name;
  Button button;
  bool yes;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class AnAnswerFromAnywhere : public WidgetsTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnAnswerFromAnywhere, IsTakenWhileTheQuestionWaits) {
  const AnswerCase& c = GetParam();
  scr().confineMouse(20, 5, 29, 9, 20, 5);
  // The press lies well outside the confined range, yet either button must answer the question.
  host.clickAtCell(60, 20, c.button);
  EXPECT_EQ(mme::ask(scr(), "Are You Sure ? (L_Btn/Yes)", false), c.yes);
  EXPECT_EQ(host.bells, 0) << "no press was swallowed";
  EXPECT_FALSE(machine.mouse.takesPressesAnywhere()) << "only while the question waits";
  // Afterwards a left press outside the range is swallowed again, with the bell.
  host.clickAtCell(60, 20).click(Button::Left);
  // The swallowed press does not end the read, so the second click is there to let it return; only
  // the first rings.
  EXPECT_EQ(mme::readInput(scr(), mme::kClickMode), 0);
  EXPECT_EQ(host.bells, 1);
  EXPECT_TRUE(host.done());
}

INSTANTIATE_TEST_SUITE_P(Buttons, AnAnswerFromAnywhere,
                         ::testing::Values(AnswerCase{"LeftSaysYes", Button::Left, true},
                                           AnswerCase{"RightSaysNo", Button::Right, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsTest, BeepPauseRingsAndPauses) {
  mme::beepPause(scr());
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(host.pauses, 1);
}

}  // namespace
