/*
 * Converts between code page 437 bytes, Unicode and UTF-8 through the kCp437Glyphs table.
 */
#include "model/cp437.h"

namespace mme {

char32_t cp437ToUnicode(uint8_t code) {
  return kCp437Glyphs[code];
}

int unicodeToCp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  // Control codes and 0x7F are looked up by their glyph; the lowest matching code wins, and -1
  // means there is none.
  for (int i = 0; i < 256; ++i)
    if (kCp437Glyphs[i] == ch) return i;
  return -1;
}

// The value's size picks one to four bytes: U+2554 becomes E2 95 94.
std::string toUtf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += toUtf8(cp437ToUnicode(c));
  return out;
}

}  // namespace mme
