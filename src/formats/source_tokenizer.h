// The menu source read as tokens: each line checked as UTF-8 and cut into bare words and
// quoted strings, views into the line, every error with its line and column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/menu_source.h"

namespace mme::source {

struct Position {
  int line = 0;
  int column = 0;  // in characters
};

struct ReadFailure {
  SourceError error;
};

[[noreturn]] inline void fail(Position at, std::string what) {
  throw ReadFailure{{at.line, at.column, std::move(what)}};
}

struct Token {
  Position at;
  int endColumn = 0;  // the column just after the token
  bool quoted = false;
  // A bare word as written, or what stands between a string's quotes, escapes unread.
  std::string_view text;
};

// Cuts one line (without its line feed) into `tokens`, bare words and quoted strings up to
// a '#' outside a string. The whole line must be UTF-8: a byte sequence that is not is the
// line's error before any other. Throws ReadFailure.
void tokenizeLine(std::string_view line, int lineNumber, std::vector<Token>& tokens);

// One character of a quoted string: as written, or a byte given as \xHH.
struct StringChar {
  char32_t ch = 0;
  bool byte = false;
  int column = 0;
};

// The characters of a quoted token, which the tokenizer has checked.
class StringChars {
 public:
  explicit StringChars(const Token& token) : text_(token.text), column_(token.at.column + 1) {}
  // False after the last character.
  bool next(StringChar& c) {
    if (pos_ >= text_.size()) return false;
    const auto b = static_cast<unsigned char>(text_[pos_]);
    if (b == '\\' || b >= 0x80) return nextEscapedOrWide(c);
    c = {b, false, column_++};  // the common case inline: a plain ASCII character
    ++pos_;
    return true;
  }

 private:
  bool nextEscapedOrWide(StringChar& c);

  std::string_view text_;
  size_t pos_ = 0;
  int column_;
};

// The value of a hexadecimal digit, or -1.
int hexValue(char32_t c);

}  // namespace mme::source
