#include "formats/source_tokenizer.h"

#include "formats/visible_text.h"
#include "model/cp437.h"

namespace mme::source {

namespace {

bool isBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string toUtf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) out += mme::toUtf8(c);
  return out;
}

}  // namespace

std::u32string decodeUtf8(std::string_view line, int lineNumber) {
  std::u32string out;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const Position at{lineNumber, static_cast<int>(out.size()) + 1};
    size_t extra = 0;
    char32_t ch = lead;
    if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
      ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      ch = lead & 0x07;
    } else if (lead >= 0x80) {
      fail(at, "the text is not UTF-8 here");
    }
    if (i + extra >= line.size() && extra > 0)
      fail(at, "the text is not UTF-8 here");
    for (size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(line[i + k]);
      if ((c & 0xC0) != 0x80) fail(at, "the text is not UTF-8 here");
      ch = ch << 6 | (c & 0x3F);
    }
    const bool overlong = (extra == 2 && ch < 0x800) || (extra == 3 && ch < 0x10000);
    if (overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
      fail(at, "the text is not UTF-8 here");
    out += ch;
    i += extra + 1;
  }
  return out;
}

int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::vector<Token> LineTokenizer::tokens() {
  std::vector<Token> tokens;
  while (i_ < line_.size()) {
    if (isBlank(line_[i_])) {
      ++i_;
    } else if (line_[i_] == '#') {
      break;
    } else {
      tokens.push_back(line_[i_] == '"' ? quoted() : word());
    }
  }
  return tokens;
}

Token LineTokenizer::word() {
  Token token;
  token.at = at(i_);
  std::u32string word;
  for (; i_ < line_.size() && !isBlank(line_[i_]) && line_[i_] != '#' && line_[i_] != '"'; ++i_) {
    if (line_[i_] < 0x20 || line_[i_] == 0x7F) fail(at(i_), "a control character stands here");
    if (line_[i_] == kByteOrderMark)
      fail(at(i_), "a byte order mark stands here; only the start of the source may hold one");
    word += line_[i_];
  }
  token.word = toUtf8(word);
  token.endColumn = at(i_).column;
  return token;
}

Token LineTokenizer::quoted() {
  Token token;
  token.at = at(i_);
  token.quoted = true;
  for (++i_;; ++i_) {
    if (i_ >= line_.size()) fail(token.at, "the string has no closing quote");
    const char32_t c = line_[i_];
    if (c == '"') break;
    if (c < 0x20 || c == 0x7F)
      fail(at(i_), "a control character stands in the string; write it as \\xHH");
    token.string.push_back(c == '\\' ? escape() : StringChar{c, false, at(i_).column});
  }
  ++i_;
  token.endColumn = at(i_).column;
  return token;
}

StringChar LineTokenizer::escape() {
  const int column = at(i_).column;
  if (i_ + 1 < line_.size() && (line_[i_ + 1] == '"' || line_[i_ + 1] == '\\'))
    return {line_[++i_], false, column};
  const int high = i_ + 2 < line_.size() && line_[i_ + 1] == 'x' ? hexValue(line_[i_ + 2]) : -1;
  const int low = high >= 0 && i_ + 3 < line_.size() ? hexValue(line_[i_ + 3]) : -1;
  if (low < 0) fail(at(i_), "an escape is \\\", \\\\ or \\x and two hexadecimal digits");
  i_ += 3;
  return {static_cast<char32_t>(high * 16 + low), true, column};
}

}  // namespace mme::source
