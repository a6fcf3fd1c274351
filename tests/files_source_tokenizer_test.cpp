// The menu source's tokenizer: a line checked as UTF-8 and cut into words and strings, with
// the columns (in characters) that the reader's messages quote; and a string's characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/source_tokenizer.h"

namespace {

using namespace mme::source;

// The tokens as "word@column-end" and "\"string\"@column-end", or the error.
std::string tokenized(const std::string& line) {
  std::vector<Token> tokens;
  try {
    tokenizeLine(line, 7, tokens);
  } catch (const ReadFailure& failure) {
    return "error: " + failure.error.text();
  }
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    const std::string text(t.text);
    out += (t.quoted ? '"' + text + '"' : text) + "@" + std::to_string(t.at.column) + "-" +
           std::to_string(t.endColumn);
    if (t.at.line != 7) out += "(wrong line)";
  }
  return out;
}

struct TokenCase {
  std::string line;
  std::string tokens;
};

TEST(SourceTokenizer, CutsALineIntoWordsAndStrings) {
  const TokenCase cases[] = {
      {"", ""},
      {" \t\r\v\f", ""},
      {"# a comment \"open", ""},
      {"menu \"Main\" at 1 2", "menu@1-5 \"Main\"@6-12 at@13-15 1@16-17 2@18-19"},
      {"  keys [CR]#no blank needed", "keys@3-7 [CR]@8-12"},
      {"menu\"A\"at", "menu@1-5 \"A\"@5-8 at@8-10"},
      {"\"\"", "\"\"@1-3"},
      {"\"a # b\" # c", "\"a # b\"@1-8"},
      // Escapes stay as written; each of their characters is a column.
      {"\"\\\"\\\\\\x41\" x", "\"\\\"\\\\\\x41\"@1-11 x@12-13"},
      // Columns count characters, not bytes.
      {"\xC3\xA9t\xC3\xA9 \"\xE2\x94\x8C\xE2\x94\x80\" z",
       "\xC3\xA9t\xC3\xA9@1-4 \"\xE2\x94\x8C\xE2\x94\x80\"@5-9 z@10-11"},
      {"\xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x80@1-2 x@3-4"},
      // C1 controls are characters of a word; the reader quotes them escaped.
      {"a\xC2\x9B"
       "b",
       "a\xC2\x9B"
       "b@1-4"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokenized(c.line), c.tokens) << c.line;
}

TEST(SourceTokenizer, ErrorsNameTheColumn) {
  const TokenCase cases[] = {
      {"ab\x01"
       "c",
       "error: line 7, column 3: a control character stands here"},
      {"ab\x7F", "error: line 7, column 3: a control character stands here"},
      {"\"a\tb\"",
       "error: line 7, column 3: a control character stands in the string; write it as \\xHH"},
      {"x \"open", "error: line 7, column 3: the string has no closing quote"},
      {"x \"a\\",
       "error: line 7, column 5: an escape is \\\", \\\\ or \\x and two hexadecimal "
       "digits"},
      {"\"\\x4\"",
       "error: line 7, column 2: an escape is \\\", \\\\ or \\x and two hexadecimal "
       "digits"},
      {"\"\\xG0\"",
       "error: line 7, column 2: an escape is \\\", \\\\ or \\x and two hexadecimal "
       "digits"},
      {"\"\\n\"",
       "error: line 7, column 2: an escape is \\\", \\\\ or \\x and two hexadecimal "
       "digits"},
      {"ab\xEF\xBB\xBF",
       "error: line 7, column 3: a byte order mark stands here; only the start "
       "of the source may hold one"},
      // Bytes that are not UTF-8: a stray continuation, a cut sequence, overlong forms,
      // surrogates, beyond U+10FFFF, bytes that never lead.
      {"\xC3\xA9\x80", "error: line 7, column 2: the text is not UTF-8 here"},
      {"ab\xE2\x82", "error: line 7, column 3: the text is not UTF-8 here"},
      {"\xC0\xAF", "error: line 7, column 1: the text is not UTF-8 here"},
      {"\xE0\x80\xAF", "error: line 7, column 1: the text is not UTF-8 here"},
      {"\xF0\x80\x80\xAF", "error: line 7, column 1: the text is not UTF-8 here"},
      {"\xED\xA0\x80", "error: line 7, column 1: the text is not UTF-8 here"},
      {"\xF4\x90\x80\x80", "error: line 7, column 1: the text is not UTF-8 here"},
      {"\xF5\x80\x80\x80", "error: line 7, column 1: the text is not UTF-8 here"},
      {"\"\xFF\"", "error: line 7, column 2: the text is not UTF-8 here"},
      // A line that is not UTF-8 says so before any other error on it, comments included.
      {"\"open \xFF", "error: line 7, column 7: the text is not UTF-8 here"},
      {"a\x01 b \xFF", "error: line 7, column 6: the text is not UTF-8 here"},
      {"\"\\q\xC3\"", "error: line 7, column 4: the text is not UTF-8 here"},
      {"x # \xFE", "error: line 7, column 5: the text is not UTF-8 here"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokenized(c.line), c.tokens) << c.line;
}

// A string's characters as "U+code@column", a byte escape as "byte HH@column".
std::string characters(const std::string& line) {
  std::vector<Token> tokens;
  tokenizeLine(line, 1, tokens);
  std::string out;
  StringChars chars(tokens.at(0));
  for (StringChar c; chars.next(c);) {
    char text[32];
    std::snprintf(text, sizeof text, c.byte ? "byte %02X@%d " : "U+%04X@%d ",
                  static_cast<unsigned>(c.ch), c.column);
    out += text;
  }
  return out;
}

TEST(SourceTokenizer, AStringsCharactersAreDecodedWithTheirColumns) {
  const TokenCase cases[] = {
      {"\"\"", ""},
      {"\"ab\"", "U+0061@2 U+0062@3 "},
      {"  \"\\\"\\\\\"", "U+0022@4 U+005C@6 "},
      {"\"\\x41\\xff\\x00\"", "byte 41@2 byte FF@6 byte 00@10 "},
      {"\"\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80z\"", "U+00E9@2 U+2588@3 U+1F600@4 U+007A@5 "},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(characters(c.line), c.tokens) << c.line;
}

}  // namespace
