// The listing of a compiled image, and where it finds a malformed one wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image_dump.h"
#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "support/menu_documents.h"

namespace {

using namespace mme;

// Checks the readable listing made from a compiled image. The worked example must match a stored
// listing as a whole, and a document extended with awkward entries must be listed without error.
// Then single bytes of the example are changed, or its end cut off, and the dump must refuse each
// with a message that starts with the offset of the fault.
std::string fixtureText(const std::string& name) {
  const std::vector<uint8_t> bytes = mmetest::readFixture(name);
  return {bytes.begin(), bytes.end()};
}

TEST(ImageDump, WorkedExampleListing) {
  std::string listing;
  std::string error;
  ASSERT_TRUE(dumpImage(mmetest::readFixture("example.TMU"), listing, error)) << error;
  EXPECT_EQ(listing, fixtureText("example.dump.txt"));
}

// Adds what is easy to get wrong: a menu without options, an option that opens it, a macro in a
// movement slot, and keys of different kinds.
TEST(ImageDump, EveryWrittenImageIsWellFormed) {
  MenuData doc;
  EditorState state;
  mmetest::buildExample(doc, state);
  PopupMenu* empty = mmetest::addMenu(doc, "Empty");
  PopupMenu* keys = mmetest::addMenu(doc, "Keys");
  MenuOption* option = mmetest::addOption(*keys, "all");
  // One key for each way of printing: 127 as [^BSP], -132 as ^PGUP, a blank in quotes, 200 as a
  // bare number, and -15 as an arrow with TAB.
  mmetest::setKeys(option->seq, {127, -132, 0x20, 200, -15});
  mmetest::setFollow(*option, empty);
  option->mouseState.targets[Up_Active] = macroAt(doc, 1);
  layoutImage(doc);
  MemorySink sink;
  struct : FormatReporter {
    void fail(const char*) override { ADD_FAILURE(); }
  } reporter;
  uint8_t tooLarge = 0xFF;
  ASSERT_EQ(writeImage(doc, sink, reporter, tooLarge), 0);
  std::string listing;
  std::string error;
  ASSERT_TRUE(dumpImage(sink.data, listing, error)) << error;
  // The expected offsets come from the laid-out document, so this holds even if the example
  // changes in size. The three escaped bytes are the arrow in UTF-8.
  EXPECT_NE(listing.find("keys at " + std::to_string(option->imageOffset + 28) +
                         ": [^BSP] ^PGUP ' ' <200> \xE2\x86\x91TAB"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("follow " + std::to_string(empty->imageOffset) + " -> menu 2 \"Empty\""),
            std::string::npos);
}

struct BrokenImage {
  const char* name;
  size_t offset;   // where the byte is changed (or the image cut)
  int value;       // the new byte, or -1 to cut the image there
  size_t faultAt;  // the offset the message must name
};

// The fault may lie away from the change: altering the option list at byte 72 is noticed at 78,
// where the option really stands.
TEST(ImageDump, MalformedImagesNameTheOffset) {
  const BrokenImage cases[] = {
      {"cut in the header", 10, -1, 10},          {"cut in a menu block", 20, -1, 20},
      {"cut in the box lines", 40, -1, 40},       {"box width below 4", 21, 3, 21},
      {"box height above 24", 22, 30, 22},        {"broken frame", 40, 'x', 40},
      {"option listed elsewhere", 72, 0x50, 78},  {"option list without its end", 76, 0, 76},
      {"no option marker", 78, 0x05, 78},         {"key block offset off", 79, 0x56, 79},
      {"no key block marker", 85, 0x09, 85},      {"key block without end", 136, -1, 136},
      {"mouse-state block marker", 98, 0x07, 98}, {"global slot names nothing", 0, 0x13, 0},
      {"movement slot names a menu", 6, 0x12, 6}, {"follow names an option record", 81, 0x4E, 81},
      {"own slot names nothing", 111, 0x82, 111}, {"a stray byte after the macros", 137, 0x02, 137},
  };
  // Each case starts from a fresh copy of the example, so changes do not add up.
  for (const BrokenImage& c : cases) {
    std::vector<uint8_t> image = mmetest::readFixture("example.TMU");
    if (c.value < 0) {
      image.resize(c.offset);
    } else if (c.offset == image.size()) {
      // An offset equal to the length has no byte to overwrite, so the value is appended; indexing
      // there would be out of range.
      image.push_back(static_cast<uint8_t>(c.value));
    } else {
      image[c.offset] = static_cast<uint8_t>(c.value);
    }
    std::string listing;
    std::string error;
    EXPECT_FALSE(dumpImage(image, listing, error)) << c.name;
    // Searching backwards from position 0 can only match at the very start. The colon keeps offset
    // 10 from matching a message about offset 100.
    EXPECT_EQ(error.rfind("offset " + std::to_string(c.faultAt) + ":", 0), 0u)
        << c.name << ": " << error;
  }
}

}  // namespace
