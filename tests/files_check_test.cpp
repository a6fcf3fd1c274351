// What the text reader tells an observer: everything Load corrects or guesses, where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/menu_text.h"
#include "support/menu_documents.h"
#include "support/random_documents.h"
#include "support/text_pieces.h"

namespace {

using namespace mme;
using namespace std::string_literals;
using namespace mmetest::text_pieces;
using mmetest::toBytes;

// Feeds menu text files, some sound and most damaged, to the text reader and checks the notices it
// sends to an observer. Each table entry pairs a text with the notices due, in order, and one loop
// compares count, offset and wording. Two further tests read randomly built documents: an observer
// must not alter the result or the document, and text written by the saver must raise no notice.
// All reads go through one helper that starts from a freshly initialised document, so nothing
// carries over between cases.
struct QuietReporter final : FormatReporter {
  void fail(const char*) override {}
};

struct Notices final : TextReadObserver {
  // Notices are copied in the order they arrive, which is the order the expected lists must
  // follow.
  void notice(const TextNotice& n) override { seen.push_back(n); }
  std::vector<TextNotice> seen;
};

struct Read {
  int result;
  std::string document;
};

// Returns the document as text together with the result, so two reads can be compared with plain
// equality. The document is described even when the file is refused. A null observer is allowed
// and stands for a read nobody watches.
Read readText(const std::string& text, TextReadObserver* observer) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  QuietReporter reporter;
  const int result = readMenuText(doc, toBytes(text), reporter, observer);
  return {result, mmetest::describeDocument(doc)};
}

// An empty expected list means the reader must stay silent, as for a number that ends right where
// the next field begins.
struct NoticeCase {
  const char* name;
  std::string text;
  // Only the beginning of a message has to match, so an entry may stop early: "no number for the
  // column; it keeps " leaves the kept value open.
  std::vector<TextNotice> expected;  // offsets, and the start of each text
};

// An offset counts bytes from the start of the file and names the spot where the reader stood. For
// a menu's number that is the blank before it: in "\n\r T :Main\t 7 1 3O 12 " the blank before the
// column is byte 15, hence body + 15. For a reference it is the X itself, and for a dropped key
// code the zero byte. The text holding that zero byte needs the s suffix, since a plain literal
// would end there when made into a string.
std::vector<NoticeCase> noticeCases() {
  // The first byte after header and macros, where the first menu begins. Cases that replace part
  // of the header count from the start of the file instead.
  const size_t body = kHeader.size() + kMacros.size();
  // Key data is taken by its count, not by looking for the closing S. In the case with "SS" after
  // a count of 1, the second S at byte 62 is the key, so the missing end is noticed at byte 63.
  return {
      {"as Save writes it", kHeader + kMacros + kMenuLine + kOption, {}},
      {"a reference outside the list",
       " 5 10  1 4  X15 " + kHeader.substr(17) + kMacros + kMenuLine + kOption,
       {{12, "Lt_Btn of the global mouse state: X15 reads as none"}}},
      {"no change in the global state",
       " 5 10  1 4  X00  X01 " + kHeader.substr(22) + kMacros + kMenuLine + kOption,
       {{17, "Mid_Btn of the global mouse state: X01 reads as none"}}},
      {"a menu in a movement slot",
       " 5 10  1 4  X00  X00  X00  X11 " + kHeader.substr(32) + kMacros + kMenuLine + kOption,
       {{27, "Up_Active of the global mouse state: X11 reads as none"}}},
      {"an unknown kind",
       kHeader + kMacros + kMenuLine + "\n\r T :Opt\t 0 \n\r\n\r X71 \n\r U",
       {{body + kMenuLine.size() + 18,
         "the follow action of option 1 of menu 1: X71 reads as "
         "none"}}},
      {"an own slot outside the list",
       kHeader + kMacros + kMenuLine +
           "\n\r T :Opt\t 0 \n\r\n\r U\n\r R 0 0  X01  X25  X01  X01  X01  X01  X01 ",
       {{body + kMenuLine.size() + 34,
         "Mid_Btn of the own mouse state of option 1 of menu 1: X25 "
         "reads as none"}}},
      // Numbers are quoted as written, not as the read saturates them.
      {"a number far past 16 bits",
       kHeader + kMacros + "\n\r T :Main\t 7 1 99999999999999999999 12 " + kOption,
       {{body + 15, "the column 99999999999999999999 does not fit 16 bits"}}},
      {"a reference number past 32 bits",
       " 5 10  1 4  X14294967297 " + kHeader.substr(17) + kMacros + kMenuLine + kOption,
       {{12, "Lt_Btn of the global mouse state: X14294967297 reads as none"}}},
      {"a macro count far below four",
       " 5 10  0 -99999999999999999999 ",
       {{5, "the file holds -99999999999999999999 macros"}}},
      {"a number missing",
       kHeader + kMacros + "\n\r T :Main\t 7 1 30 " + kOption,
       {{body + 18, "no number for the row; it keeps 0"}}},
      {"a column running into letters: the column is to blame, not the row after it",
       kHeader + kMacros + "\n\r T :Main\t 7 1 3O 12 " + kOption,
       {{body + 15,
         "the column 3 runs into bytes that are not digits; it reads as 3, and no "
         "number after it on its line is read: the row keeps 0"}}},
      {"a column that is no number: the row after it is not blamed too",
       kHeader + kMacros + "\n\r T :Main\t 7 1 x 12 " + kOption,
       {{body + 15, "no number for the column; it keeps "}}},
      {"a sensitivity running into a comma, the counts after it unread",
       " 5, 10  0 4 " + kHeader.substr(11) + kMacros,
       {{0,
         "the X sensitivity 5 runs into bytes that are not digits; it reads as 5, and no "
         "number after it on its line is read: the Y sensitivity keeps 10"}}},
      {"a number ending where the next field begins is no fault",
       " 5 10  1 4X00 " + kHeader.substr(16) + kMacros + kMenuLine + kOption,
       {}},
      {"a key code dropped",
       kHeader + kMacros + kMenuLine + "\n\r T :Opt\t 2 \n\r Sa\x00S\n\r U\n\r U"s,
       {{body + kMenuLine.size() + 18, "key code 0 of option 1 of menu 1 is dropped"}}},
      {"a title cut",
       kHeader + kMacros + "\n\r T :" + std::string(30, 'T') + "\t 7 0 30 12 ",
       {{body + 6, "the title of menu 1 has 30 characters; it is cut to 25"}}},
      {"a pop-up moved onto the screen",
       kHeader + kMacros + "\n\r T :Main\t 7 1 79 24 " + kOption,
       {{body + 11, "the pop-up of menu 1 at column 79, row 24 is moved to column 70, row 20"}}},
      {"line ends without CR",
       " 5 10  0 4  X00  X00  X00  X21  X22  X23  X24 \n T :Up\t 1 \n S\xB8S"
       "\n\r T :Down\t 1 \n\r S\xB0S\r\n T :Left\t 1 \n\r S\xB5S\n\r T :Right\t 1 \n\r S\xB3S",
       {{46, "a line end LF without its CR"},
        {57, "a line end LF without its CR"},
        {82, "a line end CR LF where the file has LF CR"}}},
      {"key data running into the next field",
       " 5 10  0 4  X00  X00  X00  X21  X22  X23  X24 \n\r T :Up\t 1 \n\r SS"
       "\n\r T :Down\t 1 \n\r S\xB0S\n\r T :Left\t 1 \n\r S\xB5S\n\r T :Right\t 1 \n\r S\xB3S",
       {{63, "the key data of macro 1 does not end with S here"}}},
      {"the file ending inside an option",
       kHeader + kMacros + kMenuLine + "\n\r T :Op",
       {{body + kMenuLine.size() + 8, "the file ends inside option 1 of menu 1"}}},
      {"bytes after the last entry",
       kHeader + kMacros + kMenuLine + kOption + " junk",
       {{body + kMenuLine.size() + kOption.size() + 1, "the bytes after the last entry"}}},
      {"a refused file",
       " 5 10  0 3 ",
       {{5, "the file holds 3 macros; the four reserved ones are always there"}}},
  };
}

TEST(TextNotices, EveryCorrectionAndGuessIsNoticedWhereItStands) {
  for (const NoticeCase& c : noticeCases()) {
    Notices notices;
    // The result is ignored because refused files are in the table too, and they must give their
    // notice as well.
    readText(c.text, &notices);
    // The counts must agree before the loop below may index both lists. A mismatch ends the whole
    // test, so later cases are not run. The lambda, called on the spot, lists what was really seen
    // and runs only on failure.
    ASSERT_EQ(notices.seen.size(), c.expected.size()) << c.name << ": " << [&] {
      std::string all;
      for (const TextNotice& n : notices.seen)
        all += std::to_string(n.offset) + " " + n.what + "\n";
      return all;
    }();
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(notices.seen[i].offset, c.expected[i].offset)
          << c.name << ": " << notices.seen[i].what;
      // Finding the expected text at position 0 makes this a test for how the message starts.
      EXPECT_EQ(notices.seen[i].what.find(c.expected[i].what), 0u)
          << c.name << ": " << notices.seen[i].what;
    }
  }
}

// Accepted and refused texts both count here: the result only has to be the same with and without
// an observer.
TEST(TextNotices, AnObserverChangesNothingThatIsRead) {
  std::vector<std::string> texts;
  for (const NoticeCase& c : noticeCases()) texts.push_back(c.text);
  // Each seed adds two texts, the saved one and a damaged copy. The first is stored before the
  // bytes are changed, so it stays whole. Every 37th byte from 0 on is XORed with 0x5A, which
  // turns a blank (0x20) into z (0x7A).
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    MenuData doc;
    mmetest::buildRandomDocument(doc, seed, mmetest::Flavour::AnyFile);
    std::string text = mmetest::savedText(doc);
    texts.push_back(text);
    // The same file with its line ends turned round and a byte changed now and then.
    for (size_t i = 0; i < text.size(); i += 37) text[i] = static_cast<char>(text[i] ^ 0x5A);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    Notices notices;
    const Read plain = readText(text, nullptr);
    const Read observed = readText(text, &notices);
    EXPECT_EQ(observed.result, plain.result);
    EXPECT_EQ(observed.document, plain.document);
  }
}

// Guards against false alarms: a notice on a file the program wrote itself would mean that writer
// and reader disagree about the format.
TEST(TextNotices, WhatSaveWritesHasNothingToNotice) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    MenuData doc;
    mmetest::buildRandomDocument(doc, seed, mmetest::Flavour::AnyFile);
    Notices notices;
    EXPECT_EQ(readText(mmetest::savedText(doc), &notices).result, 0);
    // The message is only built when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(notices.seen.empty())
        << seed << ": " << notices.seen.front().offset << " " << notices.seen.front().what;
    // Stops at the first failing seed, whose number is in the message, instead of repeating the
    // fault for the rest.
    if (HasFailure()) break;
  }
}

}  // namespace
