/*
 * Drives mme::recordKeys with scripted mouse moves, clicks and keys, and checks the Define Macro
 * window, its cursor, the bells and the sequence left behind. A test may load a starting sequence,
 * then queues steps, screen checks and the closing gesture on the host, and only then calls
 * record(), which plays them. A lambda given to host.check therefore runs in the middle of the
 * recording, while expectations on the finished sequence follow record(). Editing cases with the
 * same shape are rows of one table run by a single parameterised test; the others stand alone.
 */
#include "macros/key_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "support/editor_fixture.h"

namespace {

using mme::KeyCode;
using mmetest::EditorTest;
using mmetest::trimRight;
using Keys = std::vector<KeyCode>;

constexpr auto kLeft = pc::Button::Left;
constexpr auto kRight = pc::Button::Right;

Keys times(int n, KeyCode key) {
  // The parentheses select the count-and-value constructor; braces would mean a list of the two
  // keys n and key.
  return Keys(n, key);
}

Keys join(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Cursor {
  int col, row;
  // EXPECT_EQ on whole cursors needs this, and the stream operator below makes a mismatch print as
  // (column, row).
  bool operator==(const Cursor&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cursor& c) {
  return out << "(" << c.col << ", " << c.row << ")";
}

// The recorder called on its own, with a sequence of the test's making.
class RecorderTest : public EditorTest {
 public:
  using EditorTest::host;
  void SetUp() override { startEditor(); }

  void setKeys(const Keys& keys) {
    // Clearing first drops whatever an earlier call stored, and an empty list ends there with
    // nothing reserved.
    seq.clear();
    if (keys.empty()) return;
    // Gives the next multiple of 24 above the count, so a slot is left for a zero after the last
    // key: 23 keys reserve 24, but 24 keys reserve 48.
    seq.reserve((static_cast<int>(keys.size()) / 24 + 1) * 24);
    for (size_t i = 0; i < keys.size(); ++i) seq.keys[i] = keys[i];
    seq.keyCount = static_cast<int16_t>(keys.size());
  }
  Keys keysNow() const {
    // A sequence without an array reads as empty instead of forming a range from a null pointer.
    if (!seq.keys) return {};
    return Keys(seq.keys.get(), seq.keys.get() + seq.keyCount);
  }
  // The array holds nothing but zeros after the last key.
  bool zeroAfterLastKey() const {
    // A missing array is accepted only together with a count of zero.
    if (!seq.keys) return seq.keyCount == 0;
    for (int i = seq.keyCount; i < seq.keyCapacity; ++i)
      if (seq.keys[i] != 0) return false;
    // The loop alone would accept an array filled to the brim; this demands at least one slot,
    // hence one zero, after the last key.
    return seq.keyCapacity > seq.keyCount;
  }

  // Moves the device by whole cells, 8 mickeys each.
  RecorderTest& nudge(int dx, int dy) {
    // The host takes absolute positions, so the steps are summed here. The window's cursor follows
    // the difference, not the position: with the device at column 40 and the cursor at 6,
    // nudge(-2, 0) sends 38 and brings the cursor to 4.
    deviceCol += dx;
    deviceRow += dy;
    host.move(deviceCol, deviceRow);
    return *this;
  }
  RecorderTest& press(Keys keys) {
    // The host takes plain ints; widening keeps the negative codes negative.
    host.keys(std::vector<int>(keys.begin(), keys.end()));
    return *this;
  }
  RecorderTest& click(pc::Button button) {
    host.click(button);
    return *this;
  }
  // Both buttons are down together between the second press and the first release, and that
  // overlap is the closing gesture. Two separate clicks would instead toggle the mode and delete a
  // key.
  void closeWindow() { host.press(kLeft).press(kRight).release(kLeft).release(kRight); }
  // Returns once the window has closed, so the closing gesture must already be queued. Checks
  // queued earlier run inside this call, and the locals they capture must outlive it.
  void record() { mme::recordKeys(editor->scr, seq); }

  // A row of the text area, trailing blanks cut.
  std::string area(int row) const { return trimRight(text(row, 3, 74)); }
  // The attributes of text-area cells: n name, c character, t blanked, r as the window drew it.
  std::string areaAttrs(int row, int col = 3, int width = 74) const {
    static const std::map<int, char> letters{{0x1C, 'n'}, {0x1F, 'c'}, {0x0B, 't'}, {0x0E, 'r'}};
    std::string out;
    for (int c = col; c < col + width; ++c) {
      // An attribute outside the map becomes '?', so an unexpected colour shows up in the compared
      // string at its own column.
      auto it = letters.find(machine.video.cell(c, row).attr);
      out += it == letters.end() ? '?' : it->second;
    }
    return out;
  }
  Cursor cursor() const { return {machine.video.cursorCol(), machine.video.cursorRow()}; }

  mme::KeySequence seq;
  int deviceCol = 40, deviceRow = 12;
};

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(RecorderTest, EmptyWindowThenTheFirstKey) {
  host.check([&](pc::Machine&) {
    // The pieces add up to the 76 columns from 2 to 77: a corner, 28 dashes, a 16-cell title, 13
    // dashes and 18 cells of exit hint with the other corner. The text area inside is columns 3 to
    // 76, 74 cells wide, on rows 5 to 20.
    EXPECT_EQ(text(4, 2, 76), "┌" + repeated("─", 28) + "▌ Define Macro ▐" + repeated("─", 13) +
                                  " [ LR_Btn/Exit ] ┐");
    for (int row = 5; row <= 20; ++row)
      EXPECT_EQ(text(row, 2, 76), "│" + std::string(74, ' ') + "│") << row;
    EXPECT_EQ(text(21, 2, 76), "└" + repeated("─", 74) + "┘");
    for (int row = 4; row <= 21; ++row) EXPECT_EQ(attrs(row, 2, 76), repeated("0E", 76)) << row;
    EXPECT_EQ(zone1(), "L_Btn/Ins, R_Btn/Del");
    EXPECT_EQ(zone2(), "Replace");
    EXPECT_TRUE(machine.video.cursorVisible());
    EXPECT_EQ(machine.video.cursorShape(), 0x0607);
    EXPECT_EQ(cursor(), (Cursor{3, 5}));
  });
  // With no keys, the only place for the cursor is the position after the last key, which is the
  // first cell.
  nudge(3, 2).host.check([&](pc::Machine&) {
    EXPECT_EQ(cursor(), (Cursor{3, 5})) << "nowhere to go";
  });
  nudge(-9, -4).host.check([&](pc::Machine&) { EXPECT_EQ(cursor(), (Cursor{3, 5})); });
  // One key clears more than its own row: the 73 cells after it and the first 20 of row 6 take the
  // blanked attribute, while row 7 keeps the one the window was drawn with.
  host.type("a").check([&](pc::Machine&) {
    EXPECT_EQ(area(5), "a");
    EXPECT_EQ(areaAttrs(5), std::string("c").append(73, 't'));
    EXPECT_EQ(areaAttrs(6), std::string(20, 't') + std::string(54, 'r'));
    EXPECT_EQ(areaAttrs(7), std::string(74, 'r'));
    EXPECT_EQ(cursor(), (Cursor{4, 5}));
  });
  closeWindow();
  // The script is queued but has not run yet, so this is the screen as it was before the window
  // opened.
  std::vector<std::string> before = mmetest::screenText(machine);
  record();
  std::vector<std::string> after = mmetest::screenText(machine);
  before.pop_back();  // the status line is the caller's to clear
  after.pop_back();
  EXPECT_EQ(keysNow(), (Keys{'a'}));
  EXPECT_EQ(seq.keyCapacity, 24);
  EXPECT_TRUE(zeroAfterLastKey());
  EXPECT_EQ(after, before) << "the screen under the window is back";
  EXPECT_FALSE(machine.video.cursorVisible());
  EXPECT_EQ(editor->scr.leftClick, mme::kIdle) << "the closing gesture is used up";
  EXPECT_EQ(editor->scr.rightClick, mme::kIdle);
  EXPECT_EQ(host.bells, 0);
}

// One scripted session: the sequence at opening, the steps, and what the window and the
// record show before it closes.
struct Session {
  // Also becomes the name of the generated test, so it has to be unique and made of letters and
  // digits.
  const char* name;
  Keys start;
  // Takes the base fixture, which lets the table be written before the parameterised class exists.
  std::function<void(RecorderTest&)> script;
  Keys result;
  std::vector<std::string> rows;  // rows 5, 6, ... of the text area; the rows after are blank
  Cursor cursor;
  // Counted from the opening of the window, so bells for stored keys dropped while loading are
  // included.
  int bells = 0;   // refusals included
  int pauses = 0;  // one for each "Macro Key Too Long"
};

std::ostream& operator<<(std::ostream& out, const Session& s) {
  return out << s.name;
}

Keys chars(const std::string& s) {
  return Keys(s.begin(), s.end());
}

// 15 full rows of 'a', then `last` on row 20.
Keys fullWindow(const Keys& last) {
  // The 15 full rows are rows 5 to 19 and hold 1110 keys, so the key with index 1110 + n stands on
  // row 20 at column 3 + n as long as only characters precede it.
  return join({times(74 * 15, 'a'), last});
}
std::vector<std::string> fullRows(const std::string& last) {
  std::vector<std::string> rows(15, std::string(74, 'a'));
  rows.push_back(last);
  return rows;
}
Keys withKeyAt(Keys keys, size_t index, KeyCode key) {
  // The vector came in by value, so the caller's keys stay as they were. The index must be below
  // the size, as nothing checks it.
  keys[index] = key;
  return keys;
}

// One full row of the text area.
const std::string kA(74, 'a');
// The widths of the names decide where the sessions wrap: [HOME] takes six cells, [F1] four, ^A
// and ^C two.
constexpr KeyCode kCtrlA = 1, kCtrlC = 3, kHome = -71, kF1 = -59;
constexpr KeyCode kIns = -82, kDel = -83, kPgUp = -73;
constexpr KeyCode kF11 = -133, kF12 = -134, kAltUp = -152, kCtrlDel = -147;  // no names

// Rows 18 and 19 end in names, so that one more key at the start of row 18 moves eight
// cells into row 20, which has room for seven.
Keys cascade() {
  // Row 18 is 68 + 6 cells and row 19 is 66 + 6 + 2, both exactly 74; row 20 holds 67. One more
  // character on row 18 leaves no room for its [HOME], which drops to row 19. There 6 + 66 cells
  // leave no room for the second [HOME], which drops with ^A to row 20, and 8 + 67 is 75, one cell
  // too many.
  return join({times(74 * 13, 'a'),
               times(68, 'a'),
               {kHome},
               times(66, 'a'),
               {kHome, kCtrlA},
               times(67, 'a')});
}

// A name is kept whole, so one that does not fit starts the next row and leaves blank cells the
// cursor stays off. Room is judged with a margin: with 70 cells used on row 20 an append or insert
// of one character is refused although four cells are free, and so is [F1] in place of a
// character, which would make only 73. Replacing a character by a character, or a name by a name,
// is still accepted there if the result ends by column 76. Each refusal costs one bell and one
// pause.
const Session kSessions[] = {
    {"ReplaceAtTheEndAppends",
     chars("ab"),
     [](RecorderTest& t) { t.press(chars("c")); },
     chars("abc"),
     {"abc"},
     {6, 5}},
    {"ReplaceOnAKeyOverwritesItAndMovesOn",
     chars("abc"),
     [](RecorderTest& t) { t.nudge(-2, 0).press(chars("x")); },
     chars("axc"),
     {"axc"},
     {5, 5}},
    {"ReplaceOfTheLastKeyLeavesTheCursorAfterIt",
     chars("abc"),
     [](RecorderTest& t) { t.nudge(-1, 0).press(chars("x")); },
     chars("abx"),
     {"abx"},
     {6, 5}},
    {"InsertGoesBeforeTheKeyAndStaysOnIt",
     chars("abc"),
     [](RecorderTest& t) { t.click(kLeft).nudge(-2, 0).press(chars("x")); },
     chars("axbc"),
     {"axbc"},
     {5, 5}},
    {"SecondLeftClickReplacesAgain",
     chars("abc"),
     [](RecorderTest& t) { t.click(kLeft).click(kLeft).nudge(-2, 0).press(chars("x")); },
     chars("axc"),
     {"axc"},
     {5, 5}},
    {"NameThatDoesNotFitStartsTheNextRow",
     times(72, 'a'),
     [](RecorderTest& t) { t.press({kHome}); },
     join({times(72, 'a'), {kHome}}),
     {std::string(72, 'a'), "[HOME]"},
     {9, 6}},
    {"CursorStaysOffTheBlankEndOfARow",
     join({times(72, 'a'), {kHome}}),
     [](RecorderTest& t) { t.nudge(0, -1).nudge(70, 0); },
     join({times(72, 'a'), {kHome}}),
     {std::string(72, 'a'), "[HOME]"},
     {74, 5}},
    {"CursorBeyondTheEndOnAnUpperRowStaysAboveTheLastRow",
     join({times(72, 'a'), {kHome}}),
     [](RecorderTest& t) { t.nudge(0, -1).nudge(20, 1); },
     join({times(72, 'a'), {kHome}}),
     {std::string(72, 'a'), "[HOME]"},
     {29, 5}},
    {"CursorOnTheLastRowStopsAtTheEnd",
     join({times(72, 'a'), {kHome}}),
     [](RecorderTest& t) { t.nudge(20, 0); },
     join({times(72, 'a'), {kHome}}),
     {std::string(72, 'a'), "[HOME]"},
     {9, 6}},
    {"LastKeyEndingAtColumn76PutsTheCursorOnTheNextRow",
     times(70, 'a'),
     [](RecorderTest& t) { t.press({kF1}); },
     join({times(70, 'a'), {kF1}}),
     {std::string(70, 'a') + "[F1]"},
     {3, 6}},
    {"KeyAfterAFullRowStartsTheNextRow",
     join({times(70, 'a'), {kF1}}),
     [](RecorderTest& t) { t.press(chars("b")); },
     join({times(70, 'a'), {kF1}, chars("b")}),
     {std::string(70, 'a') + "[F1]", "b"},
     {4, 6}},
    {"FullWindowRefusesAnAppend",
     fullWindow(times(70, 'a')),
     [](RecorderTest& t) { t.press(chars("b")); },
     fullWindow(times(70, 'a')),
     fullRows(std::string(70, 'a')),
     {73, 20},
     1,
     1},
    {"FullWindowRefusesAnInsert",
     fullWindow(times(70, 'a')),
     [](RecorderTest& t) { t.click(kLeft).nudge(-5, 0).press(chars("b")); },
     fullWindow(times(70, 'a')),
     fullRows(std::string(70, 'a')),
     {68, 20},
     1,
     1},
    {"FullWindowReplacesACharacterByACharacter",
     fullWindow(times(70, 'a')),
     [](RecorderTest& t) { t.nudge(-5, 0).press(chars("b")); },
     withKeyAt(fullWindow(times(70, 'a')), 74 * 15 + 65, 'b'),
     fullRows(std::string(65, 'a') + "b" + std::string(4, 'a')),
     {69, 20}},
    {"FullWindowRefusesANameForACharacter",
     fullWindow(times(70, 'a')),
     [](RecorderTest& t) { t.nudge(-5, 0).press({kF1}); },
     fullWindow(times(70, 'a')),
     fullRows(std::string(70, 'a')),
     {68, 20},
     1,
     1},
    {"FullWindowReplacesANameByACharacter",
     fullWindow(join({times(68, 'a'), {kCtrlA}})),
     [](RecorderTest& t) { t.nudge(-2, 0).press(chars("x")); },
     fullWindow(join({times(68, 'a'), chars("x")})),
     fullRows(std::string(68, 'a') + "x"),
     {72, 20}},
    {"FullWindowReplacesANameByALongerOneEndingAtColumn76",
     fullWindow(join({times(68, 'a'), {kCtrlA}})),
     [](RecorderTest& t) { t.nudge(-2, 0).press({kHome}); },
     fullWindow(join({times(68, 'a'), {kHome}})),
     fullRows(std::string(68, 'a') + "[HOME]"),
     {76, 20}},  // the row ends at the frame, which the cursor never stands on
    {"LongerNameThatWouldReachRow21IsRefused",
     fullWindow(join({times(69, 'a'), {kCtrlA}})),
     [](RecorderTest& t) { t.nudge(-2, 0).press({kHome}); },
     fullWindow(join({times(69, 'a'), {kCtrlA}})),
     fullRows(std::string(69, 'a') + "^A"),
     {72, 20},
     1,
     1},
    {"InsertThatWouldRewrapIntoRow21IsRefused",
     cascade(),
     [](RecorderTest& t) { t.click(kLeft).nudge(-67, -2).press(chars("x")); },
     cascade(),
     [] {
       // The refused insert must leave the wrapping as it was: 13 plain rows on 5 to 17, then the
       // rows of cascade() on 18 to 20. The cursor, moved from (70, 20) by (-67, -2), stays at (3,
       // 18).
       std::vector<std::string> rows(13, kA);
       rows.push_back(std::string(68, 'a') + "[HOME]");
       rows.push_back(std::string(66, 'a') + "[HOME]^A");
       rows.push_back(std::string(67, 'a'));
       return rows;
     }(),
     {3, 18},
     1,
     1},
    {"KeysWithoutANameAreRefusedWithTheBell",
     chars("abc"),
     [](RecorderTest& t) {
       // In replace mode after the last key there is nothing to step over, so three bells ring and
       // the cursor stays at column 6. On a key, the same kind of code would move it on by one
       // key, as the next session shows.
       t.press({-26, -133, 200});
     },
     chars("abc"),
     {"abc"},
     {6, 5},
     3},
    {"KeyWithoutANameOnAKeyMovesTheEditPositionOn",
     chars("abc"),
     [](RecorderTest& t) { t.nudge(-3, 0).press({-26}); },
     chars("abc"),
     {"abc"},
     {4, 5},
     1},
    {"KeyWithoutANameInsertedChangesNothing",
     chars("abc"),
     [](RecorderTest& t) { t.click(kLeft).nudge(-3, 0).press({200}); },
     chars("abc"),
     {"abc"},
     {3, 5},
     1},
    // F11, F12, Alt+Up and Ctrl+Del have no name: the next key still goes before the `k`.
    {"KeysWithoutANameInsertedLeaveTheInsertionPoint",
     {'k', kIns, kDel, kPgUp},
     [](RecorderTest& t) {
       // The row is 17 cells long, so the cursor starts at column 20 and the move of -20 is
       // stopped at column 3, on the k. The four nameless keys ring once each without moving it,
       // and the a then goes in at column 3 and pushes the k, with the cursor, to column 4.
       t.click(kLeft).nudge(-20, 0).press({kF11, kF12, kAltUp, kCtrlDel}).press(chars("a"));
     },
     {'a', 'k', kIns, kDel, kPgUp},
     {"ak[INS][DEL][PGUP]"},
     {4, 5},
     4},
    {"KeyWithoutANameInsertedAtTheEndChangesNothing",
     chars("ab"),
     [](RecorderTest& t) { t.click(kLeft).press({kF11}).press(chars("c")); },
     chars("abc"),
     {"abc"},
     {6, 5},
     1},
    {"StoredKeysWithoutANameAreLostAtOpening",
     {'a', -26, 'b', 200, -133, 'c'},
     [](RecorderTest&) {},
     chars("abc"),
     {"abc"},
     {6, 5},
     3},
    {"RightClickAfterTheLastKeyDoesNothing",
     chars("abc"),
     [](RecorderTest& t) { t.click(kRight); },
     chars("abc"),
     {"abc"},
     {6, 5}},
    {"RightClickOnTheOnlyKeyEmptiesTheSequence",
     chars("a"),
     [](RecorderTest& t) { t.nudge(-1, 0).click(kRight); },
     {},
     {},
     {3, 5}},
    {"RightClickInsideANameDeletesTheName",
     {'a', kHome, 'b'},
     [](RecorderTest& t) { t.nudge(-4, 0).click(kRight); },
     chars("ab"),
     {"ab"},
     {4, 5}},
    {"DeletingTheFirstKeyOfARowLetsTheNextMoveUp",
     join({times(72, 'a'), {kHome}, chars("b")}),
     [](RecorderTest& t) { t.nudge(-7, 0).click(kRight); },
     join({times(72, 'a'), chars("b")}),
     {std::string(72, 'a') + "b"},
     {75, 5}},
    {"CtrlCIsRecordedAsCaretC",
     {},
     [](RecorderTest& t) { t.press({kCtrlC}); },
     {kCtrlC},
     {"^C"},
     {5, 5}},
};

// The second base supplies GetParam(); everything else, including the helpers the scripts call,
// comes from RecorderTest.
class RecorderSessionTest : public RecorderTest, public ::testing::WithParamInterface<Session> {};

TEST_P(RecorderSessionTest, EndsAsExpected) {
  const Session& s = GetParam();
  setKeys(s.start);
  s.script(*this);
  std::vector<std::string> rows;
  // Stays (0, 0) if the check below does not run. No session expects that position, so the test
  // then fails even though the loop over an empty rows vector would pass.
  Cursor at{};
  int bells = 0, pauses = 0;
  host.check([&](pc::Machine&) {
    // All 16 rows are read while the window is open, because closing it puts back the screen
    // underneath.
    for (int row = 5; row <= 20; ++row) rows.push_back(area(row));
    at = cursor();
    // Copied here so that the expectations cover the session itself and not what the closing adds.
    bells = host.bells;
    pauses = host.pauses;
    EXPECT_EQ(zone1(), "L_Btn/Ins, R_Btn/Del");
  });
  closeWindow();
  record();
  EXPECT_EQ(keysNow(), s.result);
  EXPECT_TRUE(zeroAfterLastKey());
  // Rows beyond those the session lists must be blank, which catches text left over from a longer
  // layout.
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i], i < s.rows.size() ? s.rows[i] : "") << "row " << 5 + i;
  EXPECT_EQ(at, s.cursor);
  EXPECT_EQ(bells, s.bells);
  EXPECT_EQ(pauses, s.pauses);
}

// The generator turns each session's name into the test's name, so a failure points at its row in
// the table.
INSTANTIATE_TEST_SUITE_P(Sessions, RecorderSessionTest, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// Many touchpads report both buttons held together as the middle button.
TEST_F(RecorderTest, AMiddlePressClosesAsBothButtonsDo) {
  setKeys(chars("ab"));
  // Starts as true so that a check that is not reached fails the test.
  bool openWhileHeld = true;
  host.press(pc::Button::Middle)
      .check(
          [&](pc::Machine&) { openWhileHeld = text(4).find("Define Macro") != std::string::npos; })
      .release(pc::Button::Middle);
  record();
  EXPECT_FALSE(openWhileHeld) << "the press alone closes the window";
  EXPECT_EQ(keysNow(), chars("ab")) << "nothing inserted, deleted or toggled";
  EXPECT_FALSE(machine.video.cursorVisible());
  EXPECT_FALSE(editor->scr.middleDown()) << "the closing gesture is used up";
  // The release was played too, so recording did not return with the button's second half still
  // waiting in the script.
  EXPECT_TRUE(host.done());
}

TEST_F(RecorderTest, ModeShowsInZone2) {
  setKeys(chars("ab"));
  // The comparison is exact: zone 2 reads "Replace" when the window opens, but a toggle writes its
  // word in capitals, also on the way back to replacing.
  click(kLeft).host.check([&](pc::Machine&) { EXPECT_EQ(zone2(), "INSERT"); });
  click(kLeft).host.check([&](pc::Machine&) { EXPECT_EQ(zone2(), "REPLACE"); });
  closeWindow();
  record();
  EXPECT_EQ(keysNow(), chars("ab"));
}

TEST_F(RecorderTest, NamesAndCharactersHaveTheirOwnAttributes) {
  setKeys({'a', kHome, 'b', kCtrlC});
  host.check([&](pc::Machine&) {
    EXPECT_EQ(area(5), "a[HOME]b^C");
    // One letter for each cell: a, six cells of [HOME], b, two cells of ^C, then 64 blanked cells
    // to fill the 74. The caret form counts as a name, not as characters.
    EXPECT_EQ(areaAttrs(5), "cnnnnnncnn" + std::string(64, 't'));
  });
  closeWindow();
  record();
}

TEST_F(RecorderTest, ShiftNamesBeginWithTheByte18) {
  setKeys({-15, -84});
  host.check([&](pc::Machine&) {
    EXPECT_EQ(area(5), "↑TAB↑F1");
    // The text comparison sees only the arrow it was translated to, so the raw byte is checked as
    // well. ↑TAB fills columns 3 to 6, which puts the second arrow at column 7.
    EXPECT_EQ(machine.video.cell(3, 5).ch, 0x18);
    EXPECT_EQ(machine.video.cell(7, 5).ch, 0x18);
    EXPECT_EQ(areaAttrs(5, 3, 7), "nnnnnnn");
  });
  closeWindow();
  record();
}

// Every named key of the table, as its keyboard delivers it, with the text it must show.
const std::vector<std::pair<KeyCode, std::string>>& namedKeys() {
  // Built on first use and deliberately not destroyed, so the returned reference stays valid until
  // the program ends.
  static const auto* all = [] {
    auto* v = new std::vector<std::pair<KeyCode, std::string>>;
    auto add = [&](KeyCode first, std::initializer_list<const char*> names) {
      KeyCode code = first;
      for (const char* n : names) {
        v->push_back({code, n});
        // Runs move away from zero: from 1 the codes go 1, 2, 3, and from -30 they go -30, -31,
        // -32. A gap in the codes needs a new call, as between [LFT] at -75 and [RGT] at -77.
        code = static_cast<KeyCode>(first > 0 ? code + 1 : code - 1);
      }
    };
    add(1, {"^A", "^B",   "^C", "^D", "^E",    "^F",  "^G", "[BACK]", "[TAB]", "[LF]", "^K",
            "^L", "[CR]", "^N", "^O", "^P",    "^Q",  "^R", "^S",     "^T",    "^U",   "^V",
            "^W", "^X",   "^Y", "^Z", "[ESC]", "^\\", "^]", "^^",     "^-"});
    add(127, {"[^BSP]"});
    add(-15, {"↑TAB", "~Q", "~W", "~E", "~R", "~T", "~Y", "~U", "~I", "~O", "~P"});
    add(-30, {"~A", "~S", "~D", "~F", "~G", "~H", "~J", "~K", "~L"});
    add(-44, {"~Z", "~X", "~C", "~V", "~B", "~N", "~M"});
    add(-59, {"[F1]", "[F2]", "[F3]", "[F4]", "[F5]", "[F6]", "[F7]", "[F8]", "[F9]", "[F10]"});
    add(-71, {"[HOME]", "[UP]", "[PGUP]"});
    add(-75, {"[LFT]"});
    add(-77, {"[RGT]"});
    add(-79, {"[END]", "[DN]", "[PGDN]", "[INS]", "[DEL]"});
    add(-84, {"↑F1", "↑F2", "↑F3", "↑F4", "↑F5", "↑F6", "↑F7", "↑F8", "↑F9", "↑F10"});
    add(-94, {"^F1", "^F2", "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F10"});
    add(-104, {"~F1", "~F2", "~F3", "~F4", "~F5", "~F6", "~F7", "~F8", "~F9", "~F10"});
    add(-114, {"^PRTSC", "^LFT", "^RGT", "^END", "^PGDN", "^HOME"});
    add(-120, {"~1", "~2", "~3", "~4", "~5", "~6", "~7", "~8", "~9", "~0", "~-", "~="});
    add(-132, {"^PGUP"});
    return v;
  }();
  return *all;
}

int cells(const std::string& utf8) {
  int n = 0;
  // Counts the bytes that begin a character and skips UTF-8 continuation bytes: ↑TAB is six bytes
  // but four cells.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

TEST_F(RecorderTest, EveryKeyNameOfTheTableIsLaidOut) {
  Keys keys;
  std::vector<std::string> rows(1);
  for (const auto& [code, name] : namedKeys()) {
    keys.push_back(code);
    // Repeats the recorder's wrapping rule: the column after the name may be 77 at most. With 68
    // cells used, a six-cell name gives 77 and stays; with 69 it gives 78 and opens a new row.
    if (3 + cells(rows.back()) + cells(name) > 77) rows.emplace_back();
    rows.back() += name;
  }
  setKeys(keys);
  host.check([&](pc::Machine&) {
    for (size_t i = 0; i < rows.size(); ++i) {
      const int row = 5 + static_cast<int>(i);
      EXPECT_EQ(area(row), rows[i]) << row;
      // Widths are taken in cells, since the byte length of a row with arrows would be too large
      // and make the blanked count wrong.
      const int used = cells(rows[i]);
      EXPECT_EQ(areaAttrs(row), std::string(used, 'n') + std::string(74 - used, 't')) << row;
    }
  });
  closeWindow();
  record();
  EXPECT_EQ(keysNow(), keys) << "every one of them has a name";
  EXPECT_EQ(host.bells, 0);
}

TEST_F(RecorderTest, EveryCodeWithoutANameIsTakenOutAtOpening) {
  Keys keys;
  std::set<KeyCode> named;
  for (const auto& [code, name] : namedKeys()) named.insert(code);
  // Runs past both ends of the table. Zero is left out because it marks the unused part of the
  // array, and 0x20 to 0x7E because those codes show as themselves.
  for (int code = -140; code <= 255; ++code)
    if (code != 0 && !named.count(static_cast<KeyCode>(code)) && !(code >= 0x20 && code <= 0x7E))
      keys.push_back(static_cast<KeyCode>(code));
  const int unnamed = static_cast<int>(keys.size());
  // One key with a name at the very end shows that the removal goes through the whole sequence and
  // keeps what follows.
  keys.push_back('z');
  setKeys(keys);
  host.check([&](pc::Machine&) { EXPECT_EQ(area(5), "z"); });
  closeWindow();
  record();
  EXPECT_EQ(keysNow(), (Keys{'z'}));
  EXPECT_TRUE(zeroAfterLastKey());
  EXPECT_EQ(host.bells, unnamed) << "one bell for each";
}

TEST_F(RecorderTest, ArrayGrowsInStepsOf24) {
  int capacityAfter22 = 0;
  // The capacity has to be caught in mid-session, before the next key makes the array grow.
  press(times(22, 'k')).host.check([&](pc::Machine&) { capacityAfter22 = seq.keyCapacity; });
  press({'k'});
  closeWindow();
  record();
  EXPECT_EQ(capacityAfter22, 24);
  // The step comes at the 23rd key, one key earlier than setKeys would take it, since 23 keys
  // there reserve only 24.
  EXPECT_EQ(seq.keyCapacity, 48);
  EXPECT_EQ(seq.keyCount, 23);
  EXPECT_TRUE(zeroAfterLastKey());
}

TEST_F(RecorderTest, APasteOfHundredsOfKeysLosesNothing) {
  Keys pasted;
  // Every 50th key, starting with index 7, is [F1]. That makes 294 characters and 6 names, 318
  // cells in all, well within the 16 rows, so no key may be refused.
  for (int i = 0; i < 300; ++i)
    pasted.push_back(static_cast<KeyCode>(i % 50 == 7 ? -59 : 'a' + i % 26));
  press(pasted);
  closeWindow();
  record();
  EXPECT_EQ(keysNow(), pasted);
  EXPECT_EQ(host.bells, 0);
}

TEST_F(RecorderTest, StoringRedrawsNothingBeforeTheChangedKey) {
  setKeys(join({times(74, 'a'), chars("bc")}));
  host.check([&](pc::Machine& m) {
    // Marks on the first row that a redraw of it would wipe.
    for (int col = 3; col <= 76; ++col) m.video.poke(pc::kColourSegment, 5 * 160 + col * 2, '#');
  });
  // The cursor goes from column 5 to the c at column 4 of row 6. The marks exist only in video
  // memory, so they survive on row 5 if drawing starts at the changed key, while the recorded keys
  // are still 74 times a.
  nudge(-1, 0).press(chars("x")).host.check([&](pc::Machine&) {
    EXPECT_EQ(area(5), std::string(74, '#'));
    EXPECT_EQ(area(6), "bx");
  });
  closeWindow();
  record();
  EXPECT_EQ(keysNow(), join({times(74, 'a'), chars("bx")}));
}

TEST_F(RecorderTest, ALoadedSequenceTooLongToShowIsShownAsFarAsItFits) {
  // Five keys more than the 1184 cells of the text area.
  const Keys tooLong = times(74 * 16 + 5, 'a');
  setKeys(tooLong);
  host.check([&](pc::Machine&) {
    EXPECT_EQ(area(20), kA);
    EXPECT_EQ(text(21, 2, 3), "└──");
    EXPECT_EQ(cursor(), (Cursor{76, 20})) << "on the last cell, not on the frame";
  });
  press(chars("b"));            // refused: no room
  nudge(-10, 0).click(kRight);  // one key fewer
  closeWindow();
  record();
  // 1189 keys less the one deleted; the five that were not visible are still in the sequence. The
  // single pause belongs to the refused b.
  EXPECT_EQ(static_cast<int>(keysNow().size()), 74 * 16 + 4) << "opening cut nothing";
  EXPECT_EQ(host.pauses, 1);
}

}  // namespace
