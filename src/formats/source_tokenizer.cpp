#include "formats/source_tokenizer.h"

#include "model/utf8.h"
#include "model/visible_text.h"

namespace mme::source {

namespace {

bool isBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The character of the UTF-8 sequence at `i` (below 0x80 or not) and its length in bytes;
// 0 when the bytes there are not UTF-8.
size_t decodeUtf8At(std::string_view text, size_t i, char32_t& ch) {
  const Utf8Char c = decodeUtf8(text.substr(i));
  if (!c.ok()) return 0;
  ch = c.ch;
  return c.length;
}

// One pass over the line's bytes; the column counts characters.
class LineTokenizer {
 public:
  LineTokenizer(std::string_view line, int lineNumber, std::vector<Token>& tokens)
      : line_(line), number_(lineNumber), tokens_(tokens) {}

  void run() {
    while (pos_ < line_.size()) {
      const auto b = static_cast<unsigned char>(line_[pos_]);
      if (isBlank(b)) {
        ++pos_;
        ++column_;
      } else if (b == '#') {
        checkRest();  // a comment is UTF-8 too
        return;
      } else if (b == '"') {
        quoted();
      } else {
        word();
      }
    }
  }

 private:
  Position here() const { return {number_, column_}; }

  // The character at pos_, which must be UTF-8; its length in bytes.
  size_t character(char32_t& ch) const {
    const size_t length = decodeUtf8At(line_, pos_, ch);
    if (length == 0) fail(here(), "the text is not UTF-8 here");
    return length;
  }

  // Checks the rest of the line from pos_ as UTF-8.
  void checkRest() {
    char32_t ch = 0;
    for (; pos_ < line_.size(); ++column_) pos_ += character(ch);
  }

  // An error of the line's tokens, which a byte sequence further on that is not UTF-8
  // comes before.
  [[noreturn]] void error(Position at, std::string what) {
    checkRest();
    fail(at, std::move(what));
  }

  void word() {
    const size_t start = pos_;
    const Position at = here();
    while (pos_ < line_.size()) {
      const auto b = static_cast<unsigned char>(line_[pos_]);
      if (isBlank(b) || b == '#' || b == '"') break;
      if (isControl(b)) error(here(), "a control character stands here");
      char32_t ch = b;
      const size_t length = b < 0x80 ? 1 : character(ch);
      if (ch == kByteOrderMark)
        error(here(), "a byte order mark stands here; only the start of the source may hold one");
      pos_ += length;
      ++column_;
    }
    tokens_.push_back({at, column_, false, line_.substr(start, pos_ - start)});
  }

  void quoted() {
    const Position at = here();
    const size_t start = ++pos_;
    ++column_;
    for (;;) {
      if (pos_ >= line_.size()) error(at, "the string has no closing quote");
      const auto b = static_cast<unsigned char>(line_[pos_]);
      if (b == '"') break;
      if (isControl(b))
        error(here(), "a control character stands in the string; write it as \\xHH");
      if (b == '\\') {
        const size_t length = escape();
        pos_ += length;
        column_ += static_cast<int>(length);  // every character of an escape is one byte
      } else {
        char32_t ch = b;
        pos_ += b < 0x80 ? 1 : character(ch);
        ++column_;
      }
    }
    const size_t end = pos_++;
    ++column_;
    tokens_.push_back({at, column_, true, line_.substr(start, end - start)});
  }

  // \" \\ or \xHH at pos_: its length.
  size_t escape() {
    const auto after = [&](size_t k) {
      return pos_ + k < line_.size() ? static_cast<unsigned char>(line_[pos_ + k]) : 0;
    };
    if (after(1) == '"' || after(1) == '\\') return 2;
    if (after(1) == 'x' && hexValue(after(2)) >= 0 && hexValue(after(3)) >= 0) return 4;
    error(here(), "an escape is \\\", \\\\ or \\x and two hexadecimal digits");
  }

  std::string_view line_;
  int number_;
  std::vector<Token>& tokens_;
  size_t pos_ = 0;
  int column_ = 1;
};

}  // namespace

void tokenizeLine(std::string_view line, int lineNumber, std::vector<Token>& tokens) {
  tokens.clear();
  LineTokenizer(line, lineNumber, tokens).run();
}

bool StringChars::nextEscapedOrWide(StringChar& c) {
  const auto b = static_cast<unsigned char>(text_[pos_]);
  c.column = column_;
  c.byte = false;
  if (b == '\\' && text_[pos_ + 1] != 'x') {
    c.ch = static_cast<unsigned char>(text_[pos_ + 1]);
    pos_ += 2;
    column_ += 2;
  } else if (b == '\\') {
    c.ch = static_cast<char32_t>(hexValue(static_cast<unsigned char>(text_[pos_ + 2])) * 16 +
                                 hexValue(static_cast<unsigned char>(text_[pos_ + 3])));
    c.byte = true;
    pos_ += 4;
    column_ += 4;
  } else {
    c.ch = b;
    pos_ += b < 0x80 ? 1 : decodeUtf8At(text_, pos_, c.ch);
    ++column_;
  }
  return true;
}

int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace mme::source
