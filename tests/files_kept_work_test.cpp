// The record of unsaved work: what it writes reads back as it was, and anything else is
// refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/kept_work.h"

namespace {

using mme::KeptWork;

// Checks that a record of unsaved work survives writing and reading, and that a wrong one is
// refused. keptWorkBytes turns the drive, the name and two texts into one string, and readKeptWork
// parses it back. Lengths stand in front of the contents, so the texts may hold line ends and NUL
// bytes. The second test takes one good record, whose exact form it checks first, and tries
// damaged copies of it and records written by hand.
TEST(KeptWorkRecord, ReadsBackWhatItWrote) {
  // The length 7 is given because the bytes begin with a NUL, which would otherwise end the string
  // at once.
  const std::vector<KeptWork> works = {
      {2, "", "", ""},
      {0, "A:X.TMT", "saved", "text"},
      {25, "Z:12345678.TMT", std::string("\0\n\r\xff 5:", 7), std::string(70000, '\n')},
  };
  for (const KeptWork& w : works) {
    KeptWork read;
    ASSERT_TRUE(mme::readKeptWork(mme::keptWorkBytes(w), read)) << w.fileName;
    EXPECT_EQ(read, w);
  }
}

TEST(KeptWorkRecord, RefusesWhatItDidNotWrite) {
  const std::string good = mme::keptWorkBytes({2, "C:K.TMT", "ab", "cde"});
  ASSERT_EQ(good, "mme unsaved work 1\ndrive C\nname 7:C:K.TMT\nsaved 2:ab\ntext 3:cde\n");
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"another version", "mme unsaved work 2" + good.substr(18)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"more after it", good + "x"},
      {"a drive that is no letter", "mme unsaved work 1\ndrive 3\nname 0:\nsaved 0:\ntext 0:\n"},
      {"a length too long for the bytes",
       "mme unsaved work 1\ndrive C\nname 0:\nsaved 9:ab\ntext 0:\n"},
      {"a length with a sign", "mme unsaved work 1\ndrive C\nname 0:\nsaved +2:ab\ntext 0:\n"},
      {"a length with a leading zero",
       "mme unsaved work 1\ndrive C\nname 0:\nsaved 02:ab\ntext 0:\n"},
      {"no length", "mme unsaved work 1\ndrive C\nname :\nsaved 0:\ntext 0:\n"},
      {"a name too long",
       "mme unsaved work 1\ndrive C\nname 15:C:123456789.TMT\nsaved 0:\ntext 0:\n"},
      {"a NUL in the name",
       std::string("mme unsaved work 1\ndrive C\nname 1:\0\nsaved 0:\ntext 0:\n", 51)},
      {"a huge length",
       "mme unsaved work 1\ndrive C\nname 0:\nsaved 99999999999999999999:\ntext 0:\n"},
      {"fields out of order", "mme unsaved work 1\ndrive C\nsaved 0:\nname 0:\ntext 0:\n"},
  };
  for (const auto& [what, bytes] : bad) {
    // Filled beforehand, so a refused read that changed even one field would show.
    KeptWork read{7, "untouched", "s", "t"};
    EXPECT_FALSE(mme::readKeptWork(bytes, read)) << what;
    EXPECT_EQ(read, (KeptWork{7, "untouched", "s", "t"})) << what;
  }
}

}  // namespace
