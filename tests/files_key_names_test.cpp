// The key-name table.
#include <gtest/gtest.h>

#include <string>

#include "model/key_names.h"

namespace {

using mme::keyName;
using mme::keyNameIndex;

// Checks the table that gives key codes their display names. Codes 1 to 31, 127 and -15 to -132
// have places in it, though some places in the negative range hold no name, and keyName then gives
// null.
TEST(KeyNames, CodesGiveTheirNames) {
  // Some names below are split after \x18 because F and 1 are hexadecimal digits and would be read
  // as part of the escape.
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {1, "^A"},
      {8, "[BACK]"},
      {9, "[TAB]"},
      {10, "[LF]"},
      {13, "[CR]"},
      {26, "^Z"},
      {27, "[ESC]"},
      {28, "^\\"},
      {30, "^^"},
      {31, "^-"},
      {127, "[^BSP]"},
      {-15, "\x18TAB"},
      {-16, "~Q"},
      {-25, "~P"},
      {-30, "~A"},
      {-38, "~L"},
      {-44, "~Z"},
      {-50, "~M"},
      {-59, "[F1]"},
      {-68, "[F10]"},
      {-71, "[HOME]"},
      {-72, "[UP]"},
      {-73, "[PGUP]"},
      {-75, "[LFT]"},
      {-77, "[RGT]"},
      {-79, "[END]"},
      {-80, "[DN]"},
      {-83, "[DEL]"},
      {-84,
       "\x18"
       "F1"},
      {-93,
       "\x18"
       "F10"},
      {-94, "^F1"},
      {-103, "^F10"},
      {-104, "~F1"},
      {-113, "~F10"},
      {-114, "^PRTSC"},
      {-119, "^HOME"},
      {-120, "~1"},
      {-129, "~0"},
      {-131, "~="},
      {-132, "^PGUP"},
  };
  for (const auto& c : cases) {
    // Stops the test on null, since a std::string must not be built from a null pointer.
    ASSERT_NE(keyName(static_cast<mme::KeyCode>(c.code)), nullptr) << c.code;
    EXPECT_EQ(std::string(keyName(static_cast<mme::KeyCode>(c.code))), c.name) << c.code;
  }
}

TEST(KeyNames, CodesWithoutANameGiveNone) {
  for (int code : {0,   32,  65,  126, 128, 200, 255, -1,  -14, -26,  -29,
                   -39, -43, -51, -58, -69, -70, -74, -76, -78, -133, -256})
    EXPECT_EQ(keyName(static_cast<mme::KeyCode>(code)), nullptr) << code;
}

TEST(KeyNames, IndexRunsOverTheWholeTable) {
  EXPECT_EQ(keyNameIndex(31), 31);
  EXPECT_EQ(keyNameIndex(127), 32);
  // Negative codes sit at 18 - code: -15 gives 33 and -132 gives 150, the last of 151 entries.
  // Index 0 answers for codes outside the table.
  EXPECT_EQ(keyNameIndex(-15), 33);
  EXPECT_EQ(keyNameIndex(-132), 150);
  EXPECT_EQ(keyNameIndex(-133), 0);
  EXPECT_EQ(mme::keyNameTable.size(), 151u);
}

}  // namespace
