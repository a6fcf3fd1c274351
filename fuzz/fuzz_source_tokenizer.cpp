// Any byte stream as lines of menu source, each cut into tokens. The tokens stand in order
// inside their line, their columns count the characters between them, and a string's
// characters decode to the end of its text; an error names a column on the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/source_tokenizer.h"

namespace {

using namespace mme::source;

void check(bool holds) {
  if (!holds) std::abort();
}

// Characters in UTF-8 text the tokenizer passed.
int characterCount(std::string_view text) {
  int count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

void checkToken(const Token& t, std::string_view line, int previousEnd) {
  check(t.text.data() >= line.data() && t.text.data() + t.text.size() <= line.data() + line.size());
  check(t.at.column >= previousEnd);
  check(t.at.column ==
        characterCount(line.substr(0, static_cast<size_t>(t.text.data() - line.data()))) +
            (t.quoted ? 0 : 1));
  check(t.endColumn - t.at.column == characterCount(t.text) + (t.quoted ? 2 : 0));
  if (!t.quoted) return;
  StringChars chars(t);
  int last = t.at.column;
  for (StringChar c; chars.next(c); last = c.column) {
    check(c.column > last && c.column < t.endColumn - 1);
    check(c.ch <= 0x10FFFF && (!c.byte || c.ch <= 0xFF));
  }
}

void tokenize(std::string_view line, int number) {
  std::vector<Token> tokens;
  try {
    tokenizeLine(line, number, tokens);
  } catch (const ReadFailure& failure) {
    check(failure.error.line == number);
    check(failure.error.column >= 1 && failure.error.column <= characterCount(line) + 1);
    return;
  }
  int end = 1;
  for (const Token& t : tokens) {
    checkToken(t, line, end);
    end = t.endColumn;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  int number = 0;
  for (size_t start = 0; start <= source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    tokenize(source.substr(start, end - start), ++number);
    start = end + 1;
  }
  return 0;
}
