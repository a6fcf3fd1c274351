// Input quoted in messages: what a terminal would act on, or shows nothing of, is escaped.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/visible_text.h"

namespace {

// text is the raw input and shown the exact result, where a doubled backslash in the literal
// stands for one in the output.
struct Case {
  const char* name;
  std::string text;
  std::string shown;
};

// The suite below has no name generator, so gtest numbers the cases; this name is what tells them
// apart in a failure.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class VisibleText : public ::testing::TestWithParam<Case> {};

TEST_P(VisibleText, EscapesWhatWouldActOrHide) {
  EXPECT_EQ(mme::visibleText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleText,
    ::testing::Values(Case{"plain text stays", "menu \"Main\" at 5 6", "menu \"Main\" at 5 6"},
                      Case{"letters beyond ASCII stay", "\xC3\xA9\xE2\x96\x88\xF0\x9F\x99\x82",
                           "\xC3\xA9\xE2\x96\x88\xF0\x9F\x99\x82"},
                      Case{"C0 controls and DEL", "a\x1B[2Jb\x07\x7F\n",
                           "a\\u001B[2Jb\\u0007\\u007F\\u000A"},
                      Case{"C1 controls",
                           "\xC2\x9B"
                           "31m\xC2\x9D"
                           "0;x\xC2\x9C",
                           "\\u009B31m\\u009D0;x\\u009C"},
                      Case{"a byte order mark", "\xEF\xBB\xBFmouse", "\\uFEFFmouse"},
                      Case{"zero-width and direction marks",
                           "a\xE2\x80\x8B"
                           "b\xE2\x80\xAE"
                           "c",
                           "a\\u200Bb\\u202Ec"},
                      Case{"spaces that are not the space",
                           "a\xC2\xA0"
                           "b\xE3\x80\x80"
                           "c",
                           "a\\u00A0b\\u3000c"},
                      Case{"tags beyond the BMP", "x\xF3\xA0\x80\x81", "x\\U000E0001"},
                      Case{"bytes that are not UTF-8",
                           "a\xFF"
                           "b\xC3",
                           "a\\xFFb\\xC3"},
                      Case{"an overlong form and a surrogate", "\xC0\xAF\xED\xA0\x80",
                           "\\xC0\\xAF\\xED\\xA0\\x80"},
                      Case{"a stray continuation byte", "\x80z", "\\x80z"}));

}  // namespace
