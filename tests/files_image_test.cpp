// The compiled menu image: the layout pass, the chunks and their refusals.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "model/box_line.h"
#include "support/menu_documents.h"

namespace {

using namespace mme;
using mmetest::addMacro;
using mmetest::addMenu;
using mmetest::addOption;
using mmetest::hex;
using mmetest::setKeys;

// Checks how a menu document is laid out and written as a binary image. The fixture gives each
// test an initialised document, the tests fill it with menus, options or macros, and layoutImage
// sets numbers and offsets before writeImage sends the bytes to a sink. The memory sink keeps the
// bytes and the size of each write, so tests can check content and chunk borders, while the
// reporter collects failure messages. The size limits are tried from both sides, and the last test
// builds single box lines without a document.
struct Reports final : FormatReporter {
  void fail(const char* message) override { failures.emplace_back(message); }
  std::vector<std::string> failures;
};

// A sink that refuses the first write already. Its close succeeds, so a failed image can only come
// from the write, and closed shows whether the writer still closed the sink.
class FailingSink final : public ByteSink {
 public:
  bool write(const void*, int) override { return false; }
  bool close() override {
    closed = true;
    return true;
  }
  bool closed = false;
};

class ImageTest : public ::testing::Test {
 protected:
  ImageTest() { initDocument(doc, state); }

  // Lays out and writes the document; the result of writeImage.
  int write() {
    // Offsets must be set first, because the addresses inside the image are the imageOffset values
    // that layout gives the records.
    layoutImage(doc);
    return writeImage(doc, sink, reports, imageTooLarge);
  }
  // Copies part of the written image. The range is the caller's duty: offset + count must not pass
  // the end of sink.data.
  std::vector<uint8_t> bytesAt(size_t offset, size_t count) const {
    return {sink.data.begin() + static_cast<std::ptrdiff_t>(offset),
            sink.data.begin() + static_cast<std::ptrdiff_t>(offset + count)};
  }

  MenuData doc;
  EditorState state;
  MemorySink sink;
  Reports reports;
  // Starts as neither 0 nor 1, so a test that finds 1 knows that writeImage set it.
  uint8_t imageTooLarge = 0xFF;
};

TEST_F(ImageTest, WorkedExampleIsWrittenByteForByteInThreeChunks) {
  mmetest::buildExample(doc, state);
  EXPECT_EQ(layoutImage(doc), 137u);
  ASSERT_EQ(writeImage(doc, sink, reports, imageTooLarge), 0);
  EXPECT_EQ(hex(sink.data), hex(mmetest::readFixture("example.TMU")));
  // 18 bytes of header, 103 for the menu with its options and 16 for the macros add up to the 137
  // that layout returned.
  EXPECT_EQ(sink.writes, (std::vector<int>{18, 103, 16}));
  EXPECT_TRUE(sink.closed);
  EXPECT_TRUE(reports.failures.empty());
}

TEST_F(ImageTest, LayoutNumbersRecordsAndSetsWidthAndOwnMouseState) {
  mmetest::buildExample(doc, state);
  // Cleared so that the width of 4 expected below has to come from the layout.
  doc.menus.first->popupWidth = 0;
  layoutImage(doc);
  const PopupMenu* main = doc.menus.first;
  EXPECT_EQ(main->number, 1);
  EXPECT_EQ(main->imageOffset, 18);
  EXPECT_EQ(main->popupWidth, 4);
  // The menu block takes 60 bytes: 6 at the front, 6 lines of 8, and two-byte entries for the 2
  // options and the end of the list; 18 + 60 = 78.
  EXPECT_EQ(main->firstOption->imageOffset, 78);
  EXPECT_EQ(main->firstOption->ownMouseState, 0);
  EXPECT_EQ(main->firstOption->next->imageOffset, 91);
  EXPECT_EQ(main->firstOption->next->ownMouseState, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(macroAt(doc, i)->number, i + 1);
    EXPECT_EQ(macroAt(doc, i)->imageOffset, 121 + 4 * i);
  }
}

TEST_F(ImageTest, MenuWithoutOptionsIsFourLinesAndTheEndOfList) {
  addMenu(doc, "Tools");  // w = 5
  ASSERT_EQ(write(), 0);
  // 6 bytes at the front, four lines (top, title, separator, bottom) of 5 + 4 = 9 characters, and
  // the FF FF that ends the empty option list: 44 bytes.
  const size_t block = 6 + 4 * 9 + 2;
  // After the 02 come column 30, row 12, line length 9, 4 lines and attribute 7.
  EXPECT_EQ(hex(bytesAt(18, 6)), "02 1E 0C 09 04 07 ");
  EXPECT_EQ(hex(bytesAt(18 + block - 2, 2)), "FF FF ");
  EXPECT_EQ(macroAt(doc, 0)->imageOffset, 18 + block);
  EXPECT_EQ(sink.writes, (std::vector<int>{18, static_cast<int>(block), 16}));
}

TEST_F(ImageTest, OptionWithNothingIsSevenBytes) {
  PopupMenu* menu = addMenu(doc, "M");
  addOption(*menu, "A");
  ASSERT_EQ(write(), 0);
  const uint16_t at = menu->firstOption->imageOffset;
  // 04 leads a list of two-byte addresses, low byte first, closed by FF FF. The single address is
  // at + 5, where the empty key block 08 FF stands.
  EXPECT_EQ(hex(bytesAt(at, 7)),
            hex({0x04, static_cast<uint8_t>(at + 5), 0, 0xFF, 0xFF, 0x08, 0xFF}));
  EXPECT_EQ(menu->firstOption->ownMouseState, 0);
}

TEST_F(ImageTest, OwnMouseStateSetBackToNoChangeIsNotWritten) {
  PopupMenu* menu = addMenu(doc, "M");
  MenuOption* option = addOption(*menu, "A");
  option->ownMouseState = 1;  // edited once, then every slot set back
  ASSERT_EQ(write(), 0);
  // Layout works the flag out again from the mouse state, which holds no change here, so the old 1
  // is dropped.
  EXPECT_EQ(option->ownMouseState, 0);
  EXPECT_EQ(sink.data.size() - macroAt(doc, 0)->imageOffset, 16u);
  // Each byte is three characters in hex, so substr(6) skips two bytes; the second is part of an
  // address that moves with the layout.
  EXPECT_EQ(hex(bytesAt(option->imageOffset, 7)).substr(6), "00 FF FF 08 FF ");
}

TEST_F(ImageTest, SensitivityAloneGivesAnOwnMouseState) {
  PopupMenu* menu = addMenu(doc, "M");
  MenuOption* option = addOption(*menu, "A");
  option->mouseState.ySensitivity = 3;
  ASSERT_EQ(write(), 0);
  EXPECT_EQ(option->ownMouseState, 1);
  const uint16_t at = option->imageOffset;
  // Block 06 holds seven two-byte targets, FF FF meaning no change, and then the X and Y
  // sensitivity, here 0 and 3, low byte first.
  EXPECT_EQ(hex(bytesAt(at + 7, 19)), "06 FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00 00 03 00 ");
}

TEST_F(ImageTest, KeyBytesAndLaterOffsetsStayExact) {
  PopupMenu* first = addMenu(doc, "First");
  MenuOption* option = addOption(*first, "Keys");
  setKeys(option->seq, {127, -132, 65});
  PopupMenu* second = addMenu(doc, "Second");
  addOption(*second, "X");
  ASSERT_EQ(write(), 0);
  const uint16_t keys = option->imageOffset + 5;
  // A positive code takes one byte; a negative one takes 00 and its absolute value, so -132
  // becomes 00 84. With 08 in front and FF behind, these three keys fill 6 bytes.
  EXPECT_EQ(hex(bytesAt(keys, 6)), "08 7F 00 84 41 FF ");
  // The second menu starts right after the first menu's last option record, the macros
  // right after the second menu's.
  EXPECT_EQ(second->imageOffset, keys + 6);
  EXPECT_EQ(sink.data[second->imageOffset], 0x02);
  const MenuOption* last = second->firstOption;
  EXPECT_EQ(macroAt(doc, 0)->imageOffset, last->imageOffset + 7);
  EXPECT_EQ(sink.data.size(), imageSize(doc));
}

TEST_F(ImageTest, FollowActionPointsAtMenuOrMacroBlock) {
  PopupMenu* menu = addMenu(doc, "M");
  MenuOption* toMacro = addOption(*menu, "A");
  mmetest::setFollow(*toMacro, macroAt(doc, 1));
  ASSERT_EQ(write(), 0);
  const uint16_t at = toMacro->imageOffset;
  const uint16_t target = macroAt(doc, 1)->imageOffset;
  // The follow action adds a second address to the list, so the key block moves from at + 5 to at
  // + 7.
  EXPECT_EQ(hex(bytesAt(at, 7)), hex({0x04, static_cast<uint8_t>(at + 7), 0,
                                      static_cast<uint8_t>(target), 0, 0xFF, 0xFF}));
}

TEST_F(ImageTest, BoxLinesCentreWithTheOddSpaceOnTheRight) {
  PopupMenu* menu = addMenu(doc, "Menus");  // w = 5
  addOption(*menu, "Open");
  ASSERT_EQ(write(), 0);
  // Skips the image header, the 6 bytes at the front of the menu and its top, title and separator
  // lines, and so lands on the first option's line.
  const size_t line = 18 + 6 + 3 * 9;
  EXPECT_EQ(hex(bytesAt(line, 9)), "BA 20 4F 70 65 6E 20 20 BA ");
}

// A layout that would put the pop-up off the screen is corrected as the editor does.
struct LocationCase {
  int x, y, options;
  int wantX, wantY;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << "x " << c.x << " y " << c.y << " options " << c.options;
}

class LocationTest : public ImageTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(LocationTest, LayoutKeepsThePopupOnTheScreen) {
  const LocationCase& c = GetParam();
  PopupMenu* menu = addMenu(doc, "Twenty characters ok", c.x, c.y);  // w = 20
  for (int i = 0; i < c.options; ++i) addOption(*menu, "o");
  layoutImage(doc);
  EXPECT_EQ(menu->x, c.wantX);
  EXPECT_EQ(menu->y, c.wantY);
}

// A title of 20 characters makes a box 24 columns wide, and a column of 60 comes back to 54. The
// height is the options plus 4 lines: two options need 6 rows, so row 23 moves up to 19 and the
// box ends on row 24. Twenty options need 24 rows, which puts the top on row 1.
INSTANTIATE_TEST_SUITE_P(Locations, LocationTest,
                         ::testing::Values(LocationCase{60, 12, 2, 54, 12},
                                           LocationCase{54, 12, 2, 54, 12},
                                           LocationCase{-3, -1, 0, 0, 0},
                                           LocationCase{0, 20, 1, 0, 20},  // bottom on row 24
                                           LocationCase{0, 21, 1, 0, 20},
                                           LocationCase{0, 23, 2, 0, 19},
                                           LocationCase{0, 30000, 20, 0, 1}));

// Macro key blocks of `total` bytes in all: one macro carries the rest.
void padMacros(MenuData& doc, int total) {
  const int reserved = 16;  // the four reserved macros, 4 bytes each
  Macro* big = addMacro(doc, "Big");
  // The 2 bytes taken off stand round the keys of the macro, and each 'a' takes one byte, so a
  // total of 4001 needs 3983 keys.
  setKeys(big->seq, std::vector<int>(static_cast<size_t>(total - reserved - 2), 'a'));
}

TEST_F(ImageTest, MacroBlocksOf4001BytesAreSaved) {
  padMacros(doc, 4001);
  ASSERT_EQ(write(), 0);
  // Without menus the macros are the only chunk after the header.
  EXPECT_EQ(sink.writes, (std::vector<int>{18, 4001}));
  EXPECT_NE(imageTooLarge, 1);
}

TEST_F(ImageTest, MacroBlocksOf4002BytesAreRefusedOnceAndNothingMoreIsWritten) {
  padMacros(doc, 4002);
  EXPECT_EQ(write(), -1);
  EXPECT_EQ(imageTooLarge, 1);
  EXPECT_EQ(reports.failures, (std::vector<std::string>{kImageTooLarge}));
  // The header is out by the time the macro chunk is refused, so its 18 bytes stay in the sink.
  EXPECT_EQ(sink.writes, (std::vector<int>{18}));
  EXPECT_TRUE(sink.closed);
}

TEST_F(ImageTest, AChunkFarOverTheLimitIsReportedOnce) {
  PopupMenu* menu = addMenu(doc, "Big");
  // Each key of -60 takes two bytes, so either option alone, with 6000 bytes, passes the chunk
  // limit; one message is still expected.
  for (int i = 0; i < 2; ++i) setKeys(addOption(*menu, "o")->seq, std::vector<int>(3000, -60));
  EXPECT_EQ(write(), -1);
  EXPECT_EQ(imageTooLarge, 1);
  EXPECT_EQ(reports.failures.size(), 1u);
  EXPECT_EQ(sink.writes, (std::vector<int>{18}));
}

TEST_F(ImageTest, AnImageOver4000BytesWhoseChunksFitIsSaved) {
  for (const char* title : {"One", "Two", "Three"}) {
    PopupMenu* menu = addMenu(doc, title);
    setKeys(addOption(*menu, "o")->seq, std::vector<int>(1900, 'k'));
  }
  padMacros(doc, 3000);
  ASSERT_EQ(write(), 0);
  EXPECT_GT(sink.data.size(), 8000u);
  EXPECT_EQ(sink.data.size(), imageSize(doc));
  // Header, three menus and the macros. The limit of 4001 holds for one chunk, not for their sum.
  EXPECT_EQ(sink.writes.size(), 5u);
}

TEST_F(ImageTest, AnImageOver64KIsRefusedBeforeAnythingIsWritten) {
  // 20 menus of about 3500 bytes: every chunk fits, the whole does not.
  for (int m = 0; m < 20; ++m) {
    PopupMenu* menu = addMenu(doc, ("Menu " + std::to_string(m)).c_str());
    setKeys(addOption(*menu, "o")->seq, std::vector<int>(3400, 'k'));
  }
  EXPECT_GT(layoutImage(doc), 65535u);
  EXPECT_EQ(writeImage(doc, sink, reports, imageTooLarge), -1);
  EXPECT_EQ(reports.failures, (std::vector<std::string>{kImageOver64K}));
  EXPECT_EQ(imageTooLarge, 1);
  // The total is checked before the header goes out, unlike the size of a chunk, and the sink is
  // closed all the same.
  EXPECT_TRUE(sink.writes.empty());
  EXPECT_TRUE(sink.closed);
}

TEST_F(ImageTest, AnImageOfExactly65535BytesIsSaved) {
  // 17 menus of 3800 bytes, the rest in the macros.
  uint32_t size = 0;
  for (int m = 0; m < 17; ++m) {
    PopupMenu* menu = addMenu(doc, "M");
    setKeys(addOption(*menu, "o")->seq, std::vector<int>(3800 - 41 - 9, 'k'));
  }
  size = layoutImage(doc);
  // size already counts the 16 bytes of the reserved macros and the total given to padMacros
  // includes them too, so they are added back.
  padMacros(doc, static_cast<int>(65535 - size + 16));
  ASSERT_EQ(layoutImage(doc), 65535u);
  ASSERT_EQ(writeImage(doc, sink, reports, imageTooLarge), 0);
  EXPECT_EQ(sink.data.size(), 65535u);
}

TEST_F(ImageTest, AFailedWriteFailsTheImageAndClosesTheFile) {
  mmetest::buildExample(doc, state);
  layoutImage(doc);
  FailingSink failing;
  EXPECT_EQ(writeImage(doc, failing, reports, imageTooLarge), -1);
  EXPECT_TRUE(failing.closed);
  // A failed write gives -1 without a message through the reporter.
  EXPECT_TRUE(reports.failures.empty());
}

// One line to build. width is the room for the text, and want is 4 bytes longer, for the two frame
// characters and the two cells beside them.
struct BoxLineCase {
  int width;
  BoxLineKind kind;
  const char* text;
  std::vector<uint8_t> want;
};

TEST(BoxLine, LinesOfEveryKind) {
  const BoxLineCase cases[] = {
      {4, BoxLineKind::TopBorder, nullptr, {0xC9, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBB}},
      {4, BoxLineKind::Separator, nullptr, {0xC7, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xB6}},
      {4, BoxLineKind::BottomBorder, nullptr, {0xC8, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBC}},
      {4, BoxLineKind::Text, "Main", {0xBA, ' ', 'M', 'a', 'i', 'n', ' ', 0xBA}},
      {5, BoxLineKind::Text, "Quit", {0xBA, ' ', 'Q', 'u', 'i', 't', ' ', ' ', 0xBA}},
      {6, BoxLineKind::Text, "ab", {0xBA, ' ', ' ', ' ', 'a', 'b', ' ', ' ', ' ', 0xBA}},
      {0, BoxLineKind::Text, "", {0xBA, ' ', ' ', 0xBA}},
      {2, BoxLineKind::Text, "wide", {0xBA, ' ', 'w', 'i', ' ', 0xBA}},  // never past the frame
  };
  for (const BoxLineCase& c : cases) {
    BoxLine line;
    buildBoxLine(line, c.width, c.text, c.kind);
    ASSERT_EQ(line.length, static_cast<int>(c.want.size()));
    EXPECT_EQ(hex({line.text, line.text + line.length}), hex(c.want)) << c.width;
    // length leaves out the closing NUL, so the buffer needs one byte more than the line.
    EXPECT_EQ(line.text[line.length], '\0');
  }
  BoxLine widest;
  buildBoxLine(widest, 25, "twenty-five characters ok", BoxLineKind::Text);
  EXPECT_EQ(widest.length, kMaxBoxLine);
}

}  // namespace
