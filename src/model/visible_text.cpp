/*
 * Walks the text with decodeUtf8 and builds a copy in which hidden characters and malformed bytes
 * become hex escapes, while other characters are copied byte for byte.
 */
#include "model/visible_text.h"

#include <cstdint>

#include "model/utf8.h"

namespace mme {

namespace {

// Both ends are inclusive; a single character has first equal to last.
struct Range {
  char32_t first, last;
};

// Controls, format characters, the separators and the spaces that are not U+0020.
constexpr Range kHidden[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160},   {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0xFFFE, 0xFFFF}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

std::string hex(uint32_t value, int digits) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  std::string out(static_cast<size_t>(digits), '0');
  // Fills from the right, lowest four bits first, so unused places on the left stay '0': 0xAD in 4
  // digits gives "00AD".
  for (size_t i = out.size(); i-- > 0; value >>= 4) out[i] = kDigits[value & 0xF];
  return out;
}

}  // namespace

bool isHiddenCharacter(char32_t c) {
  for (const Range& r : kHidden)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

std::string visibleText(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = decodeUtf8(text.substr(at));
    if (!c.ok()) {
      out += "\\x" + hex(static_cast<unsigned char>(text[at]), 2);
      // Steps one byte, not c.length, so each bad byte gets its own escape: E2 82 41 becomes
      // \xE2\x82A.
      ++at;
      continue;
    }
    if (isHiddenCharacter(c.ch))
      out += c.ch > 0xFFFF ? "\\U" + hex(c.ch, 8) : "\\u" + hex(c.ch, 4);
    else
      out.append(text.substr(at, c.length));
    at += c.length;
  }
  return out;
}

}  // namespace mme
