// The menu source reader against its first, plainest form (tests/support/
// reference_source_reader): over generated documents' sources and over those sources cut,
// spliced and garbled, both give the same document or the same error.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "support/menu_documents.h"
#include "support/random_documents.h"
#include "support/reference_source_reader.h"

namespace {

using namespace mme;

// What a reader made of a source: the error, or everything the document holds.
template <class Reader>
std::string outcome(std::string_view source, Reader read) {
  // Each call starts from a new document, so nothing that one reader leaves behind can reach the
  // other.
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  // The error text names line and column, so the readers must agree on the place as well as on the
  // words.
  if (const auto error = read(source, doc)) return "error: " + error->text();
  // The description gives a readable difference on failure, and the hex of the text file content
  // adds the exact bytes.
  return mmetest::describeDocument(doc) + mmetest::hex(mmetest::toBytes(menuTextContent(doc)));
}

// True when the source reads as a document.
bool expectSameOutcome(std::string_view source, const std::string& name) {
  const std::string read = outcome(source, readMenuSource);
  // The name and the whole source go into the failure message, because a mutated source is kept
  // nowhere else.
  EXPECT_EQ(read, outcome(source, mmetest::referenceReadMenuSource)) << name << "\n" << source;
  // A description begins with the word global, so this prefix can only mean a refused source.
  return !read.starts_with("error: ");
}

std::string generatedSource(uint32_t seed) {
  // Seeds divisible by 3 take the Editor flavour, the others AnyFile.
  const auto flavour = seed % 3 == 0 ? mmetest::Flavour::Editor : mmetest::Flavour::AnyFile;
  MenuData doc;
  mmetest::buildRandomDocument(doc, seed, flavour);
  // Layout numbers the menus and macros and corrects pop-up positions, so it comes before the
  // source is taken from the document.
  layoutImage(doc);
  return menuSourceText(doc);
}

TEST(MenuSourceOracle, GeneratedDocumentsReadTheSame) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    expectSameOutcome(generatedSource(seed), "seed " + std::to_string(seed));
    if (HasFailure()) break;
  }
}

// Bytes that mean something to the tokenizer or the statements, and bytes that break UTF-8.
constexpr std::string_view kTelling[] = {"\"",
                                         "\\",
                                         "#",
                                         "\n",
                                         "\t",
                                         "\r",
                                         " ",
                                         "\xFF",
                                         "\xC3",
                                         "\x80",
                                         "\xE2\x82",
                                         "\x01",
                                         "\x7F",
                                         "x",
                                         "0x",
                                         "<",
                                         ">",
                                         "-",
                                         "9",
                                         "\\x",
                                         "\\x0",
                                         "\xC3\xA9",
                                         "\xEF\xBB\xBF",
                                         "\xE2\x80\x8B",
                                         "menu",
                                         "macro",
                                         "option",
                                         "keys",
                                         "follow",
                                         "own",
                                         "mouse",
                                         "Lt_Btn",
                                         "nochange",
                                         "none",
                                         "sensitivity",
                                         "at",
                                         "attribute",
                                         "[F2]",
                                         "+F1",
                                         "99999999999999999999",
                                         "\xED\xA0\x80",
                                         "\xF4\x90\x80\x80",
                                         "\xE0\x80\xAF"};

// One change at a random place: a byte dropped, a telling text put in or over a byte, a
// line repeated or moved, the end cut off.
std::string mutated(std::string source, std::mt19937& random) {
  // The draws below take the remainder by the size, which would divide by zero on an empty source.
  if (source.empty()) return std::string(kTelling[random() % std::size(kTelling)]);
  const size_t at = random() % source.size();
  // Drawn before the case is chosen, even though some cases have no use for it. Taking a draw out,
  // or adding one, would change all later mutations of a run.
  const std::string_view telling = kTelling[random() % std::size(kTelling)];
  switch (random() % 6) {
    case 0:
      source.erase(at, 1);
      break;
    case 1:
      source.insert(at, telling);
      break;
    case 2:
      // One byte gives way to the whole text, so the source can grow here.
      source.replace(at, 1, telling);
      break;
    case 3: {
      // The line begins after the last line end at or before at, or at 0 if there is none. With ab
      // and cd on two lines and at = 4, the d, start is 3 and end is 5, so cd and its line end are
      // taken. If at is itself a line end, start is at + 1, the length comes to 0 and the source
      // stays as it was.
      const size_t start =
          source.rfind('\n', at) == std::string::npos ? 0 : source.rfind('\n', at) + 1;
      const size_t end = source.find('\n', at);
      const std::string line =
          source.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
      // The copy may land inside another line and break it in two.
      source.insert(random() % source.size(), line);
      break;
    }
    case 4:
      // at may be 0, which leaves an empty source for a following round to start from.
      source.resize(at);
      break;
    default:
      // The cast keeps the low eight bits, so the new byte can have any value, NUL and broken
      // UTF-8 included.
      source[at] = static_cast<char>(random());
      break;
  }
  return source;
}

TEST(MenuSourceOracle, MutatedSourcesReadTheSame) {
  // The fixed seed, and remainders instead of library distributions, give the same mutations with
  // every standard library.
  std::mt19937 random(2024);
  int documents = 0, errors = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const std::string source = generatedSource(seed);
    std::string changed = source;
    for (int round = 0; round < 40; ++round) {
      // Mostly one change to the original, sometimes changes piled up.
      changed = mutated(round % 4 == 3 ? changed : source, random);
      const bool document = expectSameOutcome(
          changed, "seed " + std::to_string(seed) + ", round " + std::to_string(round));
      // The conditional yields the counter itself, not a copy, so the right one of the two goes
      // up.
      ++(document ? documents : errors);
      // Returns instead of leaving the loop, because the counts checked at the end would be too
      // low after an early stop.
      if (HasFailure()) return;
    }
  }
  // Changes that leave a document are compared as closely as the errors.
  EXPECT_GT(documents, 100);
  EXPECT_GT(errors, 100);
}

// Sources written by hand around the edges of the syntax, each a row.
TEST(MenuSourceOracle, HandWrittenEdgesReadTheSame) {
  // The four reserved macros. A source that defines macros but fewer than these is refused, so a
  // row needs them in front to get as far as the edge it is about.
  const std::string macros =
      "macro \"Up\" [UP]\nmacro \"Down\" [DN]\nmacro \"Left\" [LFT]\nmacro \"Right\" [RGT]\n";
  // Some rows break two rules at once: 25 letters and a euro sign pass the title length of 25 and
  // also leave code page 437. The readers must then report the same one, so the order of their
  // checks is compared too.
  const std::string cases[] = {
      "",
      "\xEF\xBB\xBF",
      "\n\n\n",
      "#only a comment",
      macros + "menu\"A\"at 1 2",
      macros + "menu \"A\"#c\noption\"x\"\"ab\"[F2]#c \xFF",
      macros + "menu \"A\" at 1 2 \xFF",
      macros + "menu \"\\x4",
      macros + "menu \"\\x4\"",
      macros + "menu \"\\\"\\\\\\x41\"",
      macros + "macro \"M\" \"\\x41\"",
      macros + "macro \"M\" \"\\\"\"",
      macros + "macro \"M\" <-0x10> <0x7f> <-> <> <0x> <--1>",
      macros + "macro \"M\" \x01",
      macros + "macro \"M\" a\xEF\xBB\xBF",
      macros + "macro \"\xC2\xA0\xE2\x8C\x82\xE2\x98\xBA\"",
      macros + "macro \"\xEF\xBB\xBF\"",
      macros + "macro \"" + std::string(25, 'x') + "\xE2\x82\xAC\"",
      macros + "macro \"" + std::string(30, 'x') + "\\x00\"",
      macros + "menu \"A\"\nmenu \"A\"\nmenu \"B\"\noption \"o\"\nfollow menu \"A\"",
      macros + "menu \"A\"\noption \"o\"\nfollow menu \"B\"\nown Lt_Btn menu \"C\"\nmenu \"B\"",
      macros + "mouse Up_Active macro \"Up\"\nmouse sensitivity 0x10 -0",
      macros + "menu \"A\" attribute 7 at 1 2 at 3 4",
      "macro \"Up\"\nmouse Lt_Btn macro 9",
      "keys [CR]",
      "\"quoted\" first",
  };
  int row = 0;
  for (const std::string& source : cases) expectSameOutcome(source, "row " + std::to_string(row++));
}

}  // namespace
