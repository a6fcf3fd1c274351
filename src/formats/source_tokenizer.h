// The menu source read as tokens: each line decoded from UTF-8 and cut into bare words and
// quoted strings, every error with its line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/menu_source.h"

namespace mme::source {

struct Position {
  int line = 0;
  int column = 0;
};

struct ReadFailure {
  SourceError error;
};

[[noreturn]] inline void fail(Position at, std::string what) {
  throw ReadFailure{{at.line, at.column, std::move(what)}};
}

// One character of a quoted string: as written, or a byte given as \xHH.
struct StringChar {
  char32_t ch = 0;
  bool byte = false;
  int column = 0;
};

struct Token {
  Position at;
  int endColumn = 0;  // the column just after the token
  bool quoted = false;
  std::string word;                // a bare word, UTF-8
  std::vector<StringChar> string;  // a quoted string, decoded
};

// The line as Unicode characters; a byte sequence that is not UTF-8 is an error.
std::u32string decodeUtf8(std::string_view line, int lineNumber);

// The value of a hexadecimal digit, or -1.
int hexValue(char32_t c);

// Reads one line into tokens, character by character.
class LineTokenizer {
 public:
  LineTokenizer(const std::u32string& line, int lineNumber) : line_(line), number_(lineNumber) {}

  // Bare words and quoted strings, up to a '#' outside a string.
  std::vector<Token> tokens();

 private:
  Position at(size_t index) const { return {number_, static_cast<int>(index) + 1}; }
  Token word();
  Token quoted();
  // \" \\ or \xHH, with i_ on the backslash; leaves i_ on the escape's last character.
  StringChar escape();

  const std::u32string& line_;
  int number_;
  size_t i_ = 0;
};

}  // namespace mme::source
