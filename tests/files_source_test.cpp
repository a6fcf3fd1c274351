// The menu source: what export writes, what import reads, and the round trip through both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "support/menu_documents.h"
#include "support/random_documents.h"

namespace {

using namespace mme;
using mmetest::describeDocument;
using mmetest::toBytes;

// Checks the source form of a menu document in both directions. exported loads a text file and
// writes its source, imported reads a source and saves it as a text file, and formatted loads and
// saves without any source in between, which gives the measure for the round trip. The tests run
// these over fixtures, prepared and random documents and sources written by hand. Errors and
// refusals come back as strings too, so they show up in the same comparisons. The reporter drops
// its messages because the return value already tells of a refusal.
struct QuietReporter final : FormatReporter {
  void fail(const char*) override {}
};

// The text file `text` read as Load reads it and written again as Save writes it.
std::string formatted(const std::string& text) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  QuietReporter reporter;
  if (readMenuText(doc, toBytes(text), reporter) != 0) return "(refused)";
  return mmetest::savedText(doc);
}

std::string exported(const std::string& text) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  QuietReporter reporter;
  if (readMenuText(doc, toBytes(text), reporter) != 0) return "(refused)";
  // Sets the numbers of menus and macros, and the source refers by number where a title is
  // repeated or empty.
  layoutImage(doc);
  return menuSourceText(doc);
}

// The text file that import makes of a source, or the error.
std::string imported(const std::string& source) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  // expectRoundTrip searches for this prefix, and the test of error messages puts it before each
  // message it expects.
  if (const auto error = readMenuSource(source, doc)) return "error: " + error->text();
  return mmetest::savedText(doc);
}

// Takes the bytes over unchanged, so the string may hold code page bytes above 127 and is not
// UTF-8 in general.
std::string fixtureText(const std::string& name) {
  const std::vector<uint8_t> bytes = mmetest::readFixture(name);
  return {bytes.begin(), bytes.end()};
}

TEST(MenuSource, WorkedExampleExportsAsTheFixture) {
  EXPECT_EQ(exported(fixtureText("example.TMT")), fixtureText("example.mms"));
  EXPECT_EQ(imported(fixtureText("example.mms")), fixtureText("example.TMT"));
}

// format(import(export(x))) is format(x) for every text file x.
void expectRoundTrip(const std::string& text, const std::string& name) {
  // For a refused text this would hold only the marker, so the first check below rules that out
  // before the import is judged.
  const std::string source = exported(text);
  const std::string back = imported(source);
  // An ASSERT leaves only this helper and not the calling test, which is why the loop over
  // generated documents asks HasFailure itself.
  ASSERT_NE(formatted(text), "(refused)") << name;
  ASSERT_EQ(back.find("error: "), std::string::npos) << name << ": " << back << "\n" << source;
  // The imported file is loaded and saved once more, so both sides stand in the form that Save
  // writes. Hex makes bytes that do not print visible in a failure.
  EXPECT_EQ(mmetest::hex(toBytes(formatted(back))), mmetest::hex(toBytes(formatted(text))))
      << name << "\n"
      << source;
}

TEST(MenuSource, ImportOfExportGivesWhatLoadGivesForTheSuitesDocuments) {
  int index = 0;
  for (const auto& build : mmetest::variedDocuments()) {
    MenuData doc;
    EditorState state;
    initDocument(doc, state);
    build(doc);
    expectRoundTrip(mmetest::savedText(doc), "varied " + std::to_string(index++));
  }
  expectRoundTrip(fixtureText("example.TMT"), "example.TMT");
}

TEST(MenuSource, ImportOfExportGivesWhatLoadGivesForGeneratedDocuments) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const auto flavour = seed % 3 == 0 ? mmetest::Flavour::Editor : mmetest::Flavour::AnyFile;
    MenuData doc;
    mmetest::buildRandomDocument(doc, seed, flavour);
    expectRoundTrip(mmetest::savedText(doc), "seed " + std::to_string(seed));
    if (HasFailure()) break;
  }
}

TEST(MenuSource, TitlesKeepEveryByteTheFileCanHold) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  // The control bytes, 7F and FF must come out as \x escapes, the quote and the backslash behind a
  // backslash, and 80 and DB as the characters that code page 437 gives them.
  mmetest::addMacro(doc, "\x01\x1F\x7F\xFF\"q\\ \x80\xDB");
  // The comma operator runs the layout first, drops the size it returns and then takes the text.
  const std::string source = (layoutImage(doc), menuSourceText(doc));
  EXPECT_NE(source.find(R"(macro "\x01\x1F\x7F\xFF\"q\\ Ç█")"), std::string::npos) << source;
  EXPECT_EQ(imported(source), mmetest::savedText(doc));
}

TEST(MenuSource, RepeatedAndEmptyTitlesAreReferredToByNumber) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  PopupMenu* first = mmetest::addMenu(doc, "Same");
  mmetest::addMenu(doc, "Same");
  PopupMenu* empty = mmetest::addMenu(doc, "");
  // menuAt counts from 0 and the source from 1, so index 1 is written as menu 2.
  mmetest::setFollow(*mmetest::addOption(*first, "a"), menuAt(doc, 1));
  doc.globalMouseState.targets[Lt_Btn] = empty;
  // A title that occurs twice is ambiguous even for the first menu that has it, so this one is
  // written by number as well.
  doc.globalMouseState.targets[Mid_Btn] = first;
  const std::string source = (layoutImage(doc), menuSourceText(doc));
  EXPECT_NE(source.find("mouse Lt_Btn menu 3\n"), std::string::npos) << source;
  EXPECT_NE(source.find("mouse Mid_Btn menu 1\n"), std::string::npos) << source;
  EXPECT_NE(source.find("follow menu 2\n"), std::string::npos) << source;
  EXPECT_EQ(imported(source), mmetest::savedText(doc));
}

TEST(MenuSource, LongKeySequencesWrapOntoKeysLines) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  std::vector<int> keys;
  keys.reserve(300);
  // Every third key is a function key between -59 and -68 and the others are letters: i = 0 gives
  // -59, i = 1 gives b and i = 3 gives -62. The wrapping therefore meets both key names and typed
  // text.
  for (int i = 0; i < 300; ++i) keys.push_back(i % 3 ? 'a' + i % 26 : -59 - i % 10);
  mmetest::setKeys(mmetest::addMacro(doc, "Long")->seq, keys);
  const std::string source = (layoutImage(doc), menuSourceText(doc));
  size_t start = 0;
  // Goes through the source line by line, with start moving past each line end. end - start leaves
  // the line end out, so the limit of 78 is for the text alone.
  for (size_t end; (end = source.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 78u) << source.substr(start, end - start);
  // Proves that the sequence did go on to further lines, as the length check alone does not say
  // how it was split.
  EXPECT_NE(source.find("\n  keys "), std::string::npos);
  EXPECT_EQ(imported(source), mmetest::savedText(doc));
}

const std::string kMacros =
    "macro \"Up\" [UP]\nmacro \"Down\" [DN]\nmacro \"Left\" [LFT]\n"
    "macro \"Right\" [RGT]\n";

TEST(MenuSource, WrittenByHandWithTheDefaults) {
  // Mixes the ways to write a key: ^PGUP is -132, [F2] is -60, +F1 is -84, a quoted text gives one
  // key for each character, its space included, and <-200> is a bare code. The keys line adds 13
  // to the same sequence. Indents, comments and a CR before the line end are accepted.
  const std::string source = "# by hand\n" + kMacros +
                             "  menu \"Main\"   # placed as Add New Menu places it\n"
                             "option \"Save\" ^PGUP [F2] +F1 \"x y\" <-200>\n"
                             "\tkeys [CR]\n"
                             "follow menu \"Main\"\n"
                             "own sensitivity 3 0\n"
                             "mouse Lt_Btn menu \"Main\"\r\n"
                             "macro \"Later\"\n";
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  ASSERT_EQ(readMenuSource(source, doc), std::nullopt);
  // Position 30,12 and attribute 7 are the defaults, and width 4 is the length of Main and Save.
  // The global sensitivity stays at 5/10, while the option has its own 3/0 and leaves all seven
  // targets as they are.
  EXPECT_EQ(describeDocument(doc),
            "global 5/10 menu1 none none macro1 macro2 macro3 macro4\n"
            "counts 1 5\n"
            "macro 'Up' [-72]\nmacro 'Down' [-80]\nmacro 'Left' [-75]\nmacro 'Right' [-77]\n"
            "macro 'Later' []\n"
            "menu 'Main' 30,12 attr 7 options 1 width 4\n"
            "  option 'Save' [-132,-60,-84,120,32,121,-200,13] follow menu1 own 3/0 no-change "
            "no-change no-change no-change no-change no-change no-change\n");
}

// A source that defines no macro has the four reserved ones, and may refer to them.
TEST(MenuSource, ASourceWithoutMacrosHasTheReservedOnes) {
  const std::string withThem = kMacros + "menu \"Main\"\noption \"Go\"\nfollow macro \"Right\"\n";
  const std::string without = "menu \"Main\"\noption \"Go\"\nfollow macro \"Right\"\n";
  EXPECT_EQ(imported(without), imported(withThem));
  EXPECT_EQ(imported(""), imported(kMacros)) << "an empty source is a new document";
  MenuData fresh;
  EditorState state;
  initDocument(fresh, state);
  EXPECT_EQ(imported(""), mmetest::savedText(fresh));
}

// error is the message without the prefix that imported puts before it.
struct BadSource {
  std::string source;
  std::string error;
};

// Lines and columns count from 1. In menu "A" at 80 0 the 80 begins at column 13, the place
// reported. Where a value is missing, the place is where it would stand after one space: mouse
// sensitivity 5 ends at column 19, and the missing Y value is reported at 21.
TEST(MenuSource, ErrorsNameTheLineTheColumnAndWhatWasExpected) {
  const BadSource cases[] = {
      {kMacros + "macro \"M\" [F2]\n  keys \"a\" [F13]",
       "line 6, column 12: unknown key name [F13]"},
      {kMacros + "menu \"A\"\noption \"x\" keys \"q\"",
       "line 6, column 12: unknown key name keys (a statement starts a line of its own)"},
      {kMacros + "menu \"A\"\noption \"x\"\nfollow menu \"B\"",
       "line 7, column 13: there is no menu titled \"B\""},
      {kMacros + "follow none",
       "line 5, column 1: follow belongs to an option; it must stand "
       "below one"},
      {kMacros + "menu \"A\"\nmenu \"A\"\nmouse Lt_Btn menu \"A\"",
       "line 7, column 19: more than one menu is titled \"A\"; refer to it by number"},
      {kMacros + "mouse Rt_Btn menu 2", "line 5, column 19: there is no menu 2 (the source has 0)"},
      // Numbers are quoted as written; 4294967326 is 30 in 32 bits, 4294967297 is 1.
      {kMacros + "menu \"A\" at 4294967326 12",
       "line 5, column 13: a column from 0 to 79 is expected"},
      {kMacros + "menu \"A\"\noption \"x\"\nfollow menu 99999999999999999999",
       "line 7, column 13: there is no menu 99999999999999999999 (the source has 1)"},
      {kMacros + "menu \"A\"\nmouse Rt_Btn menu 4294967297",
       "line 6, column 19: there is no menu 4294967297 (the source has 1)"},
      {kMacros + "mouse Rt_Btn macro 0x100000001",
       "line 5, column 20: there is no macro 0x100000001 (the source has 4)"},
      {kMacros + "mouse Up_Active menu 1", "line 5, column 17: Up_Active takes none or macro"},
      {kMacros + "mouse Lt_Btn nochange", "line 5, column 14: Lt_Btn takes none, menu or macro"},
      {kMacros + "mouse Lt_Btn none\nmouse Lt_Btn none",
       "line 6, column 7: Lt_Btn is already "
       "set above"},
      {kMacros + "mouse sensitivity 5 32768",
       "line 5, column 21: a Y sensitivity from 0 to 32767 is expected"},
      {kMacros + "mouse sensitivity 5", "line 5, column 21: a Y sensitivity is expected"},
      {kMacros + "menu \"\\x01\" at 5", "line 5, column 18: a row is expected"},
      {kMacros + "menu \"A\" at 80 0", "line 5, column 13: a column from 0 to 79 is expected"},
      {kMacros + "menu \"A\" attribute 0x100",
       "line 5, column 20: an attribute from 0 to 255 is expected"},
      {kMacros + "menu \"A\" colour 7",
       "line 5, column 10: at COLUMN ROW or attribute VALUE is expected"},
      {kMacros + "option \"x\"",
       "line 5, column 1: an option belongs to a menu; no menu stands "
       "above"},
      {kMacros + "macro \"" + std::string(26, 'x') + "\"",
       "line 5, column 7: a title holds at most 25 characters"},
      {kMacros + "macro \"a\\tb\"",
       "line 5, column 9: an escape is \\\", \\\\ or \\x and two "
       "hexadecimal digits"},
      {kMacros + "macro \"a\\x09\"", "line 5, column 9: a title cannot hold a TAB"},
      {kMacros + "macro \"\xE2\x82\xAC\"",
       "line 5, column 8: this character is not in code page "
       "437"},
      {kMacros + "macro \"open", "line 5, column 7: the string has no closing quote"},
      {kMacros + "macro \"M\" \"\xC3\xA9\"",
       "line 5, column 12: a typed key is a character from space to '~'; write other keys by "
       "name or as <code>"},
      {kMacros + "macro \"M\" <0>",
       "line 5, column 11: key code <0> cannot be kept in a menu text file (1 to 127, -2 to "
       "-255)"},
      {kMacros + "macro \"M\" <200>",
       "line 5, column 11: key code <200> cannot be kept in a menu text file (1 to 127, -2 to "
       "-255)"},
      {kMacros + "macro \"M\"\n\xFF", "line 6, column 1: the text is not UTF-8 here"},
      {kMacros + "frobnicate",
       "line 5, column 1: unknown statement frobnicate (mouse, macro, "
       "menu, option, keys, follow or own is expected)"},
      // Controls and invisible characters are quoted escaped, never raw.
      {kMacros + "zz\xC2\x9B"
                 "31m\xC2\x9D"
                 "0;x\xC2\x9C",
       "line 5, column 1: unknown statement zz\\u009B31m\\u009D0;x\\u009C (mouse, macro, menu, "
       "option, keys, follow or own is expected)"},
      {kMacros + "macro \"M\" [F\xE2\x80\x8B"
                 "2]",
       "line 5, column 11: unknown key name [F\\u200B2]"},
      {kMacros + "\xEF\xBB\xBFmacro \"M\"",
       "line 5, column 1: a byte order mark stands here; only the start of the source may hold "
       "one"},
      {kMacros + "menu \"A\" at 1 2 attribute 3 4",
       "line 5, column 29: the end of the line is expected"},
      {"macro \"Up\" [UP]\n",
       "line 1, column 1: the first four macros are reserved and must be "
       "there; the source has 1"},
      {"macro \"Up\" [UP]\nmacro \"Down\" [DN]\nmacro \"Left\" [LFT]\nmenu \"A\"\n",
       "line 4, column 1: the first four macros are reserved and must be there; the source has "
       "3"},
      {kMacros + "menu \"A\"\n" +
           [] {
             std::string options;
             for (int i = 0; i < 21; ++i) options += "option \"o\"\n";
             return options;
           }(),
       "line 26, column 1: a menu holds at most 20 options"},
      {kMacros + "menu \"A\"\noption \"x\"\nown Rt_Active macro 0",
       "line 7, column 21: a macro's title in double quotes or its number is expected"},
  };
  for (const BadSource& c : cases) EXPECT_EQ(imported(c.source), "error: " + c.error) << c.source;
}

TEST(MenuSource, AByteOrderMarkAtTheStartIsPassedOver) {
  const std::string source = kMacros + "menu \"A\" at 5 6\n";
  EXPECT_EQ(imported("\xEF\xBB\xBF" + source), imported(source));
  // The literal is split because f is a hexadecimal digit and would join the escape before it. The
  // mark takes up no column, so frob is reported at column 1.
  EXPECT_EQ(imported("\xEF\xBB\xBF"
                     "frob"),
            "error: line 1, column 1: unknown statement frob (mouse, macro, menu, option, keys, "
            "follow or own is expected)");
}

TEST(MenuSource, TooManyKeysAreAnError) {
  std::string source = kMacros + "macro \"M\"\n";
  for (int i = 0; i < 550; ++i) source += "keys \"" + std::string(60, 'k') + "\"\n";
  EXPECT_EQ(imported(source), "error: line 551, column 6: a key sequence holds at most 32759 keys");
}

}  // namespace
