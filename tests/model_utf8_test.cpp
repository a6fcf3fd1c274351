// The one UTF-8 decoder: every form of the table of well-formed sequences, and where the
// bytes stop being one.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>

#include "model/utf8.h"

namespace {

using Status = mme::Utf8Char::Status;

// ch counts only when status is Character; the other rows hold 0 there. length is the number of
// bytes the result covers.
struct Case {
  const char* name;
  std::string bytes;
  Status status;
  char32_t ch;
  size_t length;
};

// gtest finds this by argument-dependent lookup and shows the case's name in place of a dump of
// its fields.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Utf8 : public ::testing::TestWithParam<Case> {};

// Bytes after the first character are there to be left alone: "az" must give 'a' with length 1.
TEST_P(Utf8, DecodesTheFirstCharacter) {
  const Case& c = GetParam();
  const mme::Utf8Char got = mme::decodeUtf8(c.bytes);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(got.length, c.length);
  if (c.status == Status::Character) {
    EXPECT_EQ(static_cast<uint32_t>(got.ch), static_cast<uint32_t>(c.ch));
  }
}

// C3 A9 decodes as 3 * 64 + 0x29 = 0xE9. Incomplete covers input that ends while still well
// formed, so E2 94 has length 2. Invalid covers the bytes that fitted before the break, and at
// least one: E2 94 z gives 2, but E0 80 AF gives 1, because after E0 the second byte must be A0 or
// higher. Only empty input has length 0, so a caller that steps by length always moves on.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(
        Case{"ASCII", "az", Status::Character, 'a', 1},
        Case{"NUL", std::string(1, '\0'), Status::Character, 0, 1},
        Case{"two bytes", "\xC3\xA9!", Status::Character, 0xE9, 2},
        Case{"lowest two-byte", "\xC2\x80", Status::Character, 0x80, 2},
        Case{"three bytes", "\xE2\x94\x82", Status::Character, 0x2502, 3},
        Case{"lowest after E0", "\xE0\xA0\x80", Status::Character, 0x800, 3},
        Case{"last before the surrogates", "\xED\x9F\xBF", Status::Character, 0xD7FF, 3},
        Case{"byte order mark", "\xEF\xBB\xBF", Status::Character, 0xFEFF, 3},
        Case{"four bytes", "\xF0\x9F\x99\x82", Status::Character, 0x1F642, 4},
        Case{"highest", "\xF4\x8F\xBF\xBF", Status::Character, 0x10FFFF, 4},
        Case{"empty", "", Status::Incomplete, 0, 0},
        Case{"lead alone", "\xC3", Status::Incomplete, 0, 1},
        Case{"three-byte lead and one", "\xE2\x94", Status::Incomplete, 0, 2},
        Case{"four-byte lead and two", "\xF0\x9F\x99", Status::Incomplete, 0, 3},
        Case{"continuation byte alone", "\x80z", Status::Invalid, 0, 1},
        Case{"overlong two-byte lead", "\xC0\xAF", Status::Invalid, 0, 1},
        Case{"C1 lead", "\xC1\xBF", Status::Invalid, 0, 1},
        Case{"overlong three bytes", "\xE0\x80\xAF", Status::Invalid, 0, 1},
        Case{"surrogate", "\xED\xA0\x80", Status::Invalid, 0, 1},
        Case{"overlong four bytes", "\xF0\x8F\xBF\xBF", Status::Invalid, 0, 1},
        Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", Status::Invalid, 0, 1},
        Case{"F5 leads nothing", "\xF5\x80\x80\x80", Status::Invalid, 0, 1},
        Case{"FF", "\xFF", Status::Invalid, 0, 1},
        Case{"ASCII where a continuation belongs",
             "\xC3"
             "a",
             Status::Invalid, 0, 1},
        Case{"broken after two of three", "\xE2\x94z", Status::Invalid, 0, 2},
        Case{"broken after three of four", "\xF0\x9F\x99\xC3", Status::Invalid, 0, 3}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores in a test name, and names must differ
      // after the change: "two bytes" becomes two_bytes.
      std::string name = info.param.name;
      // The cast to unsigned char is needed because isalnum is undefined for negative values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
