// The menu text file: the writer, the reader, and what the reader does with bad input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "support/menu_documents.h"
#include "support/random_documents.h"
#include "support/text_pieces.h"

namespace {

using namespace mme;
using namespace std::string_literals;
using namespace mmetest::text_pieces;
using mmetest::addMacro;
using mmetest::addMenu;
using mmetest::addOption;
using mmetest::describeDocument;
using mmetest::hex;
using mmetest::setKeys;
using mmetest::toBytes;

// Keeps each message in the order it came, so a test can compare the whole list. A message sent
// twice, or to the other of the two lists, then fails the comparison.
struct Reports final : FormatReporter {
  void fail(const char* message) override { failures.emplace_back(message); }
  void note(const char* message) override { notes.emplace_back(message); }
  std::vector<std::string> failures;
  std::vector<std::string> notes;
};

// The fixture holds two separate documents. A test builds doc and turns it into text, read() fills
// loaded from bytes, and the two are compared by their descriptions, so no pointer may be shared
// between them.
class TextTest : public ::testing::Test {
 protected:
  // A fresh document already has four macros, the last of them "Right". The first macro that a
  // test adds is therefore macroAt(doc, 4), the fifth place.
  TextTest() { initDocument(doc, state); }

  std::string writeText() {
    // The layout pass can move a menu, so it runs before the text is made. After this call doc
    // holds the same positions as the text, which the later comparison with loaded depends on.
    layoutImage(doc);
    return menuTextBytes(doc);
  }
  // Reads into a fresh initial document, as Load does after clearDocument.
  int read(const std::vector<uint8_t>& bytes) {
    // Clearing first lets one test read many inputs in a row. Reports are not cleared here: a test
    // that reads more than once must empty them itself.
    clearDocument(loaded, loadedState);
    return readMenuText(loaded, bytes, reports);
  }
  int read(const std::string& text) { return read(toBytes(text)); }

  MenuData doc;
  EditorState state;
  MenuData loaded;
  EditorState loadedState;
  Reports reports;
};

TEST_F(TextTest, WorkedExampleIsWrittenByteForByte) {
  mmetest::buildExample(doc, state);
  const std::string text = writeText();
  EXPECT_EQ(text.size(), 249u);
  // Compared as hex so that a difference in control bytes or key codes is readable in the failure.
  EXPECT_EQ(hex(toBytes(text)), hex(mmetest::readFixture("example.TMT")));
  MemorySink sink;
  // The writer to a sink must give the same bytes as menuTextBytes and close the sink when it is
  // done.
  EXPECT_EQ(writeMenuText(doc, sink), 0);
  EXPECT_EQ(sink.data, toBytes(text));
  EXPECT_TRUE(sink.closed);
}

TEST_F(TextTest, WorkedExampleReadsBackAsTheDocument) {
  mmetest::buildExample(doc, state);
  layoutImage(doc);
  ASSERT_EQ(read(mmetest::readFixture("example.TMT")), 0);
  // A good read still leaves one note, so the notes are compared with a list of one and only the
  // failures must be empty.
  EXPECT_EQ(reports.notes, (std::vector<std::string>{kDiskIo}));
  EXPECT_TRUE(reports.failures.empty());
  EXPECT_EQ(describeDocument(loaded), describeDocument(doc));
  checkDocument(loaded);
  const MenuOption* save = loaded.menus.first->firstOption;
  EXPECT_EQ(save->followKind, kKindMenu);
  EXPECT_EQ(save->ownMouseState, 0xFF);  // read without one
  EXPECT_EQ(save->seq.keyCapacity, 24);
  EXPECT_EQ(loaded.globalMouseState.kinds[Lt_Btn], kKindMenu);
}

struct KeyCase {
  int code;
  std::vector<uint8_t> bytes;
};

// A code from -128 to 127 is written as its low eight bits: -72 becomes 0xB8. A lower code becomes
// 0xFF and then the low bits of the code plus 128: -132 + 128 = -4, so 0xFF 0xFC. The byte 0xFF
// opens a pair, which is why the table goes no higher than -2 among the negative codes: -1 in one
// byte would look like a lead.
TEST(TextKeys, EncodedAndDecodedBothWays) {
  const KeyCase cases[] = {{-129, {0xFF, 0xFF}}, {-132, {0xFF, 0xFC}}, {-256, {0xFF, 0x80}},
                           {-128, {0x80}},       {-72, {0xB8}},        {-15, {0xF1}},
                           {-2, {0xFE}},         {13, {0x0D}},         {127, {0x7F}},
                           {1, {0x01}}};
  for (const KeyCase& c : cases) {
    std::string out;
    encodeTextKey(static_cast<KeyCode>(c.code), out);
    EXPECT_EQ(hex(toBytes(out)), hex(c.bytes)) << c.code;
  }
  // Reading them back, inside a macro of the fifth place.
  for (const KeyCase& c : cases) {
    if (c.code == -256) continue;  // dropped, see the malformed table
    MenuData doc;
    EditorState state;
    initDocument(doc, state);
    mmetest::setKeys(addMacro(doc, "K")->seq, {c.code});
    layoutImage(doc);
    const std::string text = menuTextBytes(doc);
    MenuData back;
    initDocument(back, state);
    Reports reports;
    ASSERT_EQ(readMenuText(back, toBytes(text), reports), 0);
    const Macro* k = macroAt(back, 4);
    // A pair of bytes must come back as one key, not two. This is an ASSERT because the next line
    // reads keys[0], which needs at least one key.
    ASSERT_EQ(k->seq.keyCount, 1) << c.code;
    EXPECT_EQ(k->seq.keys[0], c.code);
  }
}

TEST_F(TextTest, MacroAndOptionWithoutKeys) {
  addMacro(doc, "Empty");
  PopupMenu* menu = addMenu(doc, "M");
  addOption(*menu, "None");
  const std::string text = writeText();
  // A macro without keys keeps both S marks with nothing between them. An option without keys has
  // an empty line instead, and then one U for no follow target and one U for no mouse state of its
  // own.
  EXPECT_NE(text.find("\n\r T :Empty\t 0 \n\r SS"), std::string::npos);
  EXPECT_NE(text.find("\n\r T :None\t 0 \n\r\n\r U\n\r U"), std::string::npos);
  ASSERT_EQ(read(text), 0);
  // A count of 0 allocates nothing: the pointer stays null and the capacity 0.
  EXPECT_EQ(macroAt(loaded, 4)->seq.keys, nullptr);
  EXPECT_EQ(macroAt(loaded, 4)->seq.keyCapacity, 0);
  EXPECT_EQ(describeDocument(loaded), describeDocument(doc));
}

TEST_F(TextTest, MarkerCharactersInTitlesAndKeysReadBackUnchanged) {
  Macro* macro = addMacro(doc, "a:S X U R ^");
  // These are line ends, 0x1A, the tab and the letters that mark fields in the file. Between the S
  // marks they must count as keys, so an 'S' among them may not end the sequence. The titles hold
  // markers too, but no tab, since a tab follows the title in the file.
  setKeys(macro->seq, {0x0A, 0x0D, 0x1A, 0x3A, 0x53, 0x55, 0x58, 0x52, 0x5E, 0x09});
  PopupMenu* menu = addMenu(doc, "S:X");
  MenuOption* option = addOption(*menu, "^U:R");
  setKeys(option->seq, {'X', 'U', 'R', '^', ':', 'S', '\t'});
  ASSERT_EQ(read(writeText()), 0);
  EXPECT_EQ(describeDocument(loaded), describeDocument(doc));
}

TEST_F(TextTest, DocumentWithoutMenusWritesNoMenuEntries) {
  const std::string text = writeText();
  // The byte 0xB3 is the key code -77 in one byte. The search from the end must find this piece
  // exactly at the end of the text, so anything written after the last macro would fail the test.
  const std::string lastMacro = "\n\r T :Right\t 1 \n\r S\xB3S";
  EXPECT_EQ(text.rfind(lastMacro), text.size() - lastMacro.size());
  ASSERT_EQ(read(text), 0);
  EXPECT_EQ(loaded.menuCount, 0);
  EXPECT_EQ(loaded.menus.first, loaded.menus.last);
  EXPECT_EQ(describeDocument(loaded), describeDocument(doc));
}

// The mouse slots stand in the header, before the macros, and the first menu's option stands
// before the second menu. Both name records that the reader has not met yet, so numbers can become
// pointers only once the lists are complete.
TEST_F(TextTest, ReferencesToLaterRecordsResolve) {
  PopupMenu* first = addMenu(doc, "First");
  PopupMenu* later = addMenu(doc, "Later");
  MenuOption* option = addOption(*first, "Go");
  mmetest::setFollow(*option, later);
  option->mouseState.targets[Rt_Btn] = later;
  option->mouseState.kinds[Rt_Btn] = kKindMenu;
  Macro* last = addMacro(doc, "Last");
  doc.globalMouseState.targets[Mid_Btn] = last;
  doc.globalMouseState.kinds[Mid_Btn] = kKindMacro;
  ASSERT_EQ(read(writeText()), 0);
  EXPECT_EQ(describeDocument(loaded), describeDocument(doc));
  // Compares pointers, not numbers: the target must be the second menu of the loaded document
  // itself.
  EXPECT_EQ(loaded.menus.first->firstOption->followTarget.menu(), loaded.menus.first->next);
}

// The cut is at the first dot, not the last: "MENU.A.B" gives "MENU.TMT" and not "MENU.A.TMT". A
// drive prefix stays.
TEST(TextName, TheFileIsTheNameBeforeItsFirstDotWithTmt) {
  for (const char* name : {"MENU", "MENU.TMT", "MENU.OLD", "MENU.TMU", "MENU.A.B"})
    EXPECT_EQ(menuTextName(name), "MENU.TMT") << name;
  EXPECT_EQ(menuTextName("B:TEST.TMU"), "B:TEST.TMT");
}

TEST(TextRoundTrip, WriteReadWriteGivesTheSameBytes) {
  int index = 0;
  for (const auto& build : mmetest::variedDocuments()) {
    MenuData doc;
    EditorState state;
    initDocument(doc, state);
    build(doc);
    layoutImage(doc);
    const std::string first = menuTextBytes(doc);
    MenuData back;
    initDocument(back, state);
    Reports reports;
    ASSERT_EQ(readMenuText(back, toBytes(first), reports), 0) << index;
    checkDocument(back);
    EXPECT_EQ(describeDocument(back), describeDocument(doc)) << index;
    // The descriptions were compared before this layout, so the positions must already be right as
    // read. The second text needs the same pass as the first for the bytes to be comparable.
    layoutImage(back);
    EXPECT_EQ(hex(toBytes(menuTextBytes(back))), hex(toBytes(first))) << index;
    ++index;
  }
}

TEST(TextResolve, KindAndNumberGiveATarget) {
  PopupMenu menu;
  Macro macro;
  // One menu and one macro, and numbers count from 1, so 1 is the only number that finds a record
  // in either list.
  const TargetIndex index{{&menu}, {&macro}};
  struct Case {
    int kind;
    int64_t number;
    Target want;
  };
  // The kind is the character from the file: '1' looks in the menus and '2' in the macros. Kind
  // '0' with number 1 and kind '1' with number -1 both mean no change, while a number outside the
  // list or another kind gives no target. The last two numbers are 2^32 and 2^32 + 1; cut to 32
  // bits, the latter would wrongly find the macro.
  const Case cases[] = {
      {'0', 1, Target::noChange()},
      {'1', -1, Target::noChange()},
      {'7', -1, Target()},
      {'0', 0, Target()},
      {'0', 5, Target()},
      {'1', 0, Target()},
      {'1', 1, &menu},
      {'2', 1, &macro},
      {'1', 2, Target()},
      {'2', 2, Target()},
      {'2', -5, Target()},
      {'3', 1, Target()},
      {'X', 1, Target()},
      {'1', int64_t{1} << 40, Target()},
      // Numbers that a 32-bit size_t would wrap to 0 and to 1.
      {'1', int64_t{1} << 32, Target()},
      {'2', (int64_t{1} << 32) + 1, Target()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolveTarget(index, c.kind, c.number), c.want) << char(c.kind) << c.number;
}

// One broken or odd file and its outcome. A row that does not load has no check, since the test
// then looks only at the result and the failure message.
struct MalformedCase {
  const char* name;
  std::string bytes;
  bool loads;
  // What the document must show when the file loads.
  std::function<void(const MenuData&)> check;
};

// This and firstOption follow pointers without a test for null, so only rows whose file holds a
// menu with an option may use them.
const PopupMenu& firstMenu(const MenuData& d) {
  return *d.menus.first;
}
const MenuOption& firstOption(const MenuData& d) {
  return *d.menus.first->firstOption;
}

std::vector<MalformedCase> malformedCases() {
  // The rows join good pieces and spoil one. A menu line holds attribute, option count, column and
  // row after the title. Taking 11 characters off kHeader removes " 5 10  1 4 ", the two
  // sensitivities and the menu and macro counts, so that a row can supply its own. Taking 18 off
  // kMacros removes the whole first macro, which the row replaces.
  const std::string body = kMacros + kMenuLine;
  return {
      {"empty file", "", false, nullptr},
      {"no menus and no macros", " 5 10  0 0 ", false, nullptr},
      {"negative menu count", " 5 10  -1 4 " + kHeader.substr(11) + kMacros, false, nullptr},
      {"negative macro count", " 5 10  0 -4 ", false, nullptr},
      {"count above 32767", " 5 10  32768 4 ", false, nullptr},
      {"three macros", " 5 10  0 3  X00  X00  X00  X21  X22  X23 " + kMacros, false, nullptr},
      {"menus but no macros", " 5 10  1 0 " + kMenuLine + kOption, false, nullptr},
      {"counts the file cannot hold", " 5 10  30000 30000 " + kMacros, false, nullptr},
      {"option count 21", kHeader + kMacros + "\n\r T :Main\t 7 21 30 12 ", false, nullptr},
      {"option count -1", kHeader + kMacros + "\n\r T :Main\t 7 -1 30 12 ", false, nullptr},
      {"attribute 256", kHeader + kMacros + "\n\r T :Main\t 256 1 30 12 " + kOption, false,
       nullptr},
      {"attribute -1", kHeader + kMacros + "\n\r T :Main\t -1 1 30 12 " + kOption, false, nullptr},
      // 4294967326 is 30 in 32 bits: it must be refused wherever a long has 32 bits.
      {"column past 32 bits", kHeader + kMacros + "\n\r T :Main\t 7 1 4294967326 12 " + kOption,
       false, nullptr},
      {"sensitivity past 16 bits", " 70000 10  1 4 " + kHeader.substr(11) + body + kOption, false,
       nullptr},
      {"negative option sensitivity",
       kHeader + kMacros + kMenuLine +
           "\n\r T :Opt\t 0 \n\r\n\r U\n\r R -1 0  X01  X01  X01 "
           " X01  X01  X01  X01 ",
       false, nullptr},
      {"negative global sensitivity", " -5 10  1 4 " + kHeader.substr(11) + body + kOption, false,
       nullptr},
      {"key count -1", kHeader + "\n\r T :Up\t -1 \n\r SS" + kMacros.substr(18), false, nullptr},
      {"key count 32760", kHeader + "\n\r T :Up\t 32760 \n\r SxS" + kMacros.substr(18), false,
       nullptr},
      {"end of file at a macro title", kHeader + kMacros.substr(0, 40), false, nullptr},
      {"end of file at a menu title", kHeader + kMacros + "\n\r T :Ma", false, nullptr},
      {"key count 32759 with three bytes",
       kHeader + kMacros + kMenuLine + "\n\r T :Opt\t 32759 \n\r Sabc", true,
       [](const MenuData& d) {
         // 32759 is the highest key count taken, as the row with 32760 is refused. The count in
         // the file is only a claim: the three bytes that follow decide the number of keys.
         EXPECT_EQ(firstOption(d).seq.keyCount, 3);
         // The capacity also follows the keys found, so a large count in a short file does not
         // leave a large buffer.
         EXPECT_EQ(firstOption(d).seq.keyCapacity, 24);
       }},
      {"title longer than 25",
       kHeader + kMacros + "\n\r T :" + std::string(40, 'T') + "\t 7 1 30 12 " + kOption, true,
       [](const MenuData& d) {
         EXPECT_EQ(std::string(firstMenu(d).title), std::string(25, 'T'));
         // The width comes from the title as cut to 25 characters, not from the 40 in the file.
         EXPECT_EQ(firstMenu(d).popupWidth, 25);
       }},
      {"unknown kind and numbers outside the lists",
       " 5 10  1 4  X71  X15  X25  X21  X22  X23  X24 " + body +
           "\n\r T :Opt\t 0 \n\r\n\r X29 \n\r R 0 0  X30  X12  X01  X01  X01  X01  X01 ",
       true,
       [](const MenuData& d) {
         // The button slots hold kind 7, menu 5 of one, and macro 5 of four. None of them names a
         // record, so all three end without a target, but the file still loads.
         for (int slot = Lt_Btn; slot <= Rt_Btn; ++slot)
           EXPECT_TRUE(d.globalMouseState.targets[slot].isNone()) << slot;
         EXPECT_EQ(d.globalMouseState.kinds[Lt_Btn], '0');
         EXPECT_TRUE(firstOption(d).followTarget.isNone());
         EXPECT_TRUE(firstOption(d).mouseState.targets[Lt_Btn].isNone());
         EXPECT_TRUE(firstOption(d).mouseState.targets[Mid_Btn].isNone());
       }},
      {"references that a 32-bit size would wrap into the lists",
       " 5 10  1 4  X14294967297  X14294967296  X00  X24294967297  X22  X23  X24 " + body + kOption,
       true,
       [](const MenuData& d) {
         // 4294967297 is 2^32 + 1, which would become menu 1 or macro 1 in 32 bits, and 4294967296
         // would become 0. The loop runs through the first movement slot, which holds the macro
         // case.
         for (int slot = Lt_Btn; slot <= Up_Active; ++slot)
           EXPECT_TRUE(d.globalMouseState.targets[slot].isNone()) << slot;
       }},
      {"no change outside an option's own mouse state",
       " 5 10  1 4  X01  X1-1  X00  X2-1  X22  X23  X24 " + body +
           "\n\r T :Opt\t 0 \n\r\n\r X01 \n\r R 0 0  X01  X1-1  X00  X2-1  X01  X01  X01 ",
       true,
       [](const MenuData& d) {
         // "X01", "X1-1" and "X2-1" mean no change, which only an option's own mouse state can
         // express. In the global slots and in a follow target they become no target.
         EXPECT_TRUE(d.globalMouseState.targets[Lt_Btn].isNone());
         EXPECT_TRUE(d.globalMouseState.targets[Mid_Btn].isNone());
         EXPECT_TRUE(d.globalMouseState.targets[Up_Active].isNone());
         EXPECT_TRUE(firstOption(d).followTarget.isNone());
         // The kind is the number 0 here, not the character '0' that a mouse slot gets.
         EXPECT_EQ(firstOption(d).followKind, 0);
         // The same fields as in the header now stand in the option's R line, where no change is
         // kept. "X00" in the right button still means no target.
         EXPECT_TRUE(firstOption(d).mouseState.targets[Lt_Btn].isNoChange());
         EXPECT_TRUE(firstOption(d).mouseState.targets[Mid_Btn].isNoChange());
         EXPECT_TRUE(firstOption(d).mouseState.targets[Rt_Btn].isNone());
         EXPECT_TRUE(firstOption(d).mouseState.targets[Up_Active].isNoChange());
       }},
      {"a menu in a movement slot",
       " 5 10  1 4  X00  X00  X00  X11  X22  X23  X24 " + body +
           "\n\r T :Opt\t 0 \n\r\n\r U\n\r R 0 0  X01  X01  X01  "
           "X11  X01  X01  X01 ",
       true,
       [](const MenuData& d) {
         // Menu 1 exists, but a movement slot takes only macros, so "X11" is dropped both in the
         // header and in the option.
         EXPECT_TRUE(d.globalMouseState.targets[Up_Active].isNone());
         EXPECT_TRUE(firstOption(d).mouseState.targets[Up_Active].isNone());
       }},
      {"key codes no file carries",
       kHeader + kMacros + kMenuLine +
           "\n\r T :Opt\t 5 \n\r S\x00"
           "a\xFF\x7F\xFF\x80"
           "bS\n\r U\n\r U"s,
       true,
       [](const MenuData& d) {
         // The five keys in the file are 0x00, 'a', the pair 0xFF 0x7F, the pair 0xFF 0x80 and
         // 'b'. The zero and both pairs are dropped and the rest move up. The s suffix on the
         // literal keeps the zero byte, which would otherwise end the string.
         EXPECT_EQ(firstOption(d).seq.keyCount, 2);
         EXPECT_EQ(firstOption(d).seq.keys[0], 'a');
         EXPECT_EQ(firstOption(d).seq.keys[1], 'b');
       }},
      {"end of file inside an option", kHeader + kMacros + kMenuLine + "\n\r T :Op", true,
       [](const MenuData& d) {
         // A file that ends inside an option loads with what was read, and the fields not reached
         // get their empty values. An end inside a macro or menu title is refused instead.
         EXPECT_EQ(std::string(firstOption(d).title), "Op");
         EXPECT_TRUE(firstOption(d).followTarget.isNone());
         EXPECT_EQ(firstOption(d).ownMouseState, 0xFF);
       }},
      {"end of file inside keys", kHeader + kMacros + kMenuLine + "\n\r T :Opt\t 4 \n\r Sa\xFF",
       true, [](const MenuData& d) { EXPECT_EQ(firstOption(d).seq.keyCount, 1); }},
      {"end of file in the slots", " 5 10  0 4  X00  X1", false, nullptr},
      {"end of file in the header keeps the initial values", " 7", false, nullptr},
      {"off-screen position is kept for the layout pass",
       kHeader + kMacros + "\n\r T :Main\t 7 1 79 24 " + kOption, true,
       [](const MenuData& d) {
         EXPECT_EQ(firstMenu(d).x, 79);
         EXPECT_EQ(firstMenu(d).y, 24);
       }},
  };
}

TEST_F(TextTest, MalformedFilesGiveTheirOutcome) {
  for (const MalformedCase& c : malformedCases()) {
    reports.failures.clear();
    const int result = read(c.bytes);
    EXPECT_EQ(result, c.loads ? 0 : -1) << c.name;
    if (c.loads) {
      EXPECT_TRUE(reports.failures.empty()) << c.name;
      // A file that loads with odd content must still give a document that passes the model's own
      // checks.
      checkDocument(loaded);
      if (c.check) c.check(loaded);
    } else {
      // Exactly one failure message, the same for every refused file.
      EXPECT_EQ(reports.failures, (std::vector<std::string>{kTextFileError})) << c.name;
    }
  }
}

TEST_F(TextTest, LayoutCorrectsAnOffScreenPositionReadFromAFile) {
  ASSERT_EQ(read(kHeader + kMacros + "\n\r T :Main\t 7 1 79 24 " + kOption), 0);
  layoutImage(loaded);
  // The right limit depends on the width: "Main" is 4 wide, so column 79 moves to 74 - 4 = 70. Row
  // 24 moves up to 20.
  EXPECT_EQ(loaded.menus.first->x, 74 - 4);
  EXPECT_EQ(loaded.menus.first->y, 20);
}

TEST_F(TextTest, MovementSlotsNameTheNewMacrosAfterAShortRead) {
  // Slot fields without numbers keep the slots: they name the same places in the new list.
  ASSERT_EQ(read(" 5 10  0 4  X00  X00  X00  X2  X2  X2  X2 " + kMacros), 0);
  // The macros of the initial document were replaced by the read, so a slot that kept its old
  // pointer would name a macro outside the new list. Comparing with macroAt on loaded shows that
  // the first and last movement slots point into it.
  EXPECT_EQ(loaded.globalMouseState.targets[Up_Active].macro(), macroAt(loaded, 0));
  EXPECT_EQ(loaded.globalMouseState.targets[Rt_Active].macro(), macroAt(loaded, 3));
}

}  // namespace
