// An image turned back into its text file: titles from the box lines, and compiled again
// the image byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image_decompile.h"
#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "support/menu_documents.h"
#include "support/random_documents.h"

namespace {

using namespace mme;
using mmetest::hex;
using mmetest::toBytes;

struct FailingReporter final : FormatReporter {
  void fail(const char* message) override { ADD_FAILURE() << message; }
};

// The layout must come before the writing, as it works out the places in the image. It changes the
// document, which is why the parameter is not const.
std::vector<uint8_t> compiled(MenuData& doc) {
  layoutImage(doc);
  MemorySink sink;
  FailingReporter reporter;
  uint8_t tooLarge = 0xFF;
  writeImage(doc, sink, reporter, tooLarge);
  return sink.data;
}

// mmetool compile of a text file.
std::vector<uint8_t> compiledText(const std::string& text) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  FailingReporter reporter;
  // A refused text gives an empty image, which then differs from the real one in the caller's
  // comparison.
  if (readMenuText(doc, toBytes(text), reporter) != 0) return {};
  return compiled(doc);
}

TEST(Decompile, WorkedExampleGivesItsTextFileBack) {
  std::string text;
  const auto fault = decompileImage(mmetest::readFixture("example.TMU"), text);
  // A fault that holds a value means refusal; an empty one means the text was produced.
  ASSERT_FALSE(fault) << fault->text();
  EXPECT_EQ(hex(toBytes(text)), hex(mmetest::readFixture("example.TMT")));
}

// The assertion here leaves only this helper, not the calling test, so a loop that should stop has
// to ask HasFailure itself.
void expectCompiledBack(MenuData& doc, const std::string& name) {
  const std::vector<uint8_t> image = compiled(doc);
  std::string text;
  const auto fault = decompileImage(image, text);
  ASSERT_FALSE(fault) << name << ": " << fault->text();
  EXPECT_EQ(hex(compiledText(text)), hex(image)) << name;
}

TEST(Decompile, EveryImageTheEditorWritesCompilesBackByteForByte) {
  int index = 0;
  for (const auto& build : mmetest::variedDocuments()) {
    MenuData doc;
    EditorState state;
    initDocument(doc, state);
    build(doc);
    expectCompiledBack(doc, "varied " + std::to_string(index++));
  }
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    MenuData doc;
    mmetest::buildRandomDocument(doc, seed, mmetest::Flavour::Editor);
    expectCompiledBack(doc, "seed " + std::to_string(seed));
    if (HasFailure()) break;
  }
}

// The image does not keep macro titles, so "Mine" and "Other" come back named by position, as
// "Macro 5" and "Macro 6" after the four reserved ones.
TEST(Decompile, MacroTitlesAreTheReservedOnesThenNumbered) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  mmetest::addMacro(doc, "Mine");
  mmetest::addMacro(doc, "Other");
  std::string text;
  ASSERT_FALSE(decompileImage(compiled(doc), text));
  MenuData back;
  initDocument(back, state);
  FailingReporter reporter;
  ASSERT_EQ(readMenuText(back, toBytes(text), reporter), 0);
  std::vector<std::string> titles;
  // The list ends in a node that is not a macro: the loop stops at the node without a successor
  // and leaves it out.
  for (const Macro* m = back.macros.first; m->next != nullptr; m = m->next)
    titles.emplace_back(m->title);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Up", "Down", "Left", "Right", "Macro 5", "Macro 6"}));
}

TEST(Decompile, TitleFromABoxLine) {
  // Between the frame characters a line holds width + 2 characters, one blank at either side and
  // the field between. With width 5, "  ab   " has the field " ab  ": one blank left, two right,
  // which is how "ab" is centred. "   ab  " has two left and one right, so one leading blank must
  // belong to the title. The literal starting with \xBA is split before "ab" because a and b are
  // hex digits and would extend the escape.
  struct Case {
    std::string line;
    int width;
    // When set, the title is known to fill the box, so the field is taken whole and its blanks
    // count as title.
    bool full;
    std::optional<std::string> title;
  } cases[] = {
      {"\xBA Main \xBA", 4, false, "Main"},
      {"\xBA  ab   \xBA", 5, false, "ab"},     // the odd blank on the right
      {"\xBA   ab  \xBA", 5, false, " ab"},    // one more on the left: a leading blank
      {"\xBA  ab   \xBA", 5, true, " ab  "},   // as wide as the box
      {"\xBA ab    \xBA", 5, false, "ab  "},   // flush left: trailing blanks
      {"\xBA    ab \xBA", 5, false, "   ab"},  // flush right: leading blanks
      {"\xBA       \xBA", 5, false, ""},       // a blank line
      {"\xBA       \xBA", 5, true, "     "},
      {"\xBA"
       "ab     \xBA",
       5, false, std::nullopt},  // the text on the frame's blank
      {"\xBA     ab\xBA", 5, false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(titleFromBoxLine(c.line, c.width, c.full), c.title) << c.line << " " << c.full;
}

// Only the image is compared, not the titles: a recovered title may differ in its outer blanks as
// long as it draws the same box.
TEST(Decompile, BlanksAtTheEndsOfTitlesCompileToTheSameBox) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  PopupMenu* menu = mmetest::addMenu(doc, " a ");
  mmetest::addOption(*menu, "b  ");
  mmetest::addOption(*menu, "   ");
  mmetest::addOption(*menu, "  c");
  expectCompiledBack(doc, "blanks");
}

struct ByteChange {
  size_t offset;
  uint8_t value;
};

struct UnwrittenImage {
  const char* name;
  std::vector<ByteChange> changes;
  // Often not the changed byte. Setting byte 15 to 0x80 makes the word at 14 exceed 32767, and the
  // fault names the word's start.
  size_t faultAt;
  const char* what;
};

// These images can be well formed and still be refused. The pop-up moved to column 78 is only
// found when the recovered text is compiled again and compared.
TEST(Decompile, ImagesTheEditorDoesNotWriteAreRefusedWithTheOffset) {
  const UnwrittenImage cases[] = {
      {"a key code 0", {{87, 0x00}}, 86, "key code 0 is none the editor keeps"},
      {"a key code above 127", {{118, 0x90}}, 118, "key code 144 is none the editor keeps"},
      {"an X sensitivity above 32767", {{15, 0x80}}, 14, "X sensitivity above 32767"},
      {"an own Y sensitivity above 32767", {{116, 0x80}}, 115, "Y sensitivity above 32767"},
      {"a pop-up off the screen", {{19, 78}}, 19, "compiled again, the image differs here"},
      {"a title off its centre",
       {{34, ' '}, {35, 'M'}, {36, 'a'}, {37, 'i'}, {38, 'n'}},
       32,
       "line 2 of the box is no centred title"},
  };
  for (const UnwrittenImage& c : cases) {
    std::vector<uint8_t> image = mmetest::readFixture("example.TMU");
    for (const ByteChange& change : c.changes) image[change.offset] = change.value;
    std::string text;
    const auto fault = decompileImage(image, text);
    ASSERT_TRUE(fault) << c.name;
    EXPECT_EQ(fault->offset, c.faultAt) << c.name << ": " << fault->text();
    EXPECT_NE(fault->what.find(c.what), std::string::npos) << c.name << ": " << fault->text();
    // A refused image must leave no partial text behind.
    EXPECT_EQ(text, "") << c.name;
  }
}

TEST(Decompile, MalformedImagesAreRefusedAsDumpRefusesThem) {
  std::vector<uint8_t> image = mmetest::readFixture("example.TMU");
  image.resize(100);
  std::string text;
  const auto fault = decompileImage(image, text);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->text(), "offset 100: the image ends inside a mouse-state block");
}

}  // namespace
