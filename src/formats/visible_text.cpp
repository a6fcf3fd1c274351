/*
 * Turns text into a form in which characters that would not show, and bytes that are not UTF-8,
 * appear as escapes. visibleText walks the bytes, decodeAt reads one character at a time, and
 * isHiddenCharacter decides whether it is copied or spelled out in hex.
 */
#include "formats/visible_text.h"

#include <cstdint>
#include <optional>

namespace mme {

namespace {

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
  // Filled from the right, four bits a step, so short values keep leading zeros: 0xAD in four
  // digits is "00AD".
  std::string out(static_cast<size_t>(digits), '0');
  for (size_t i = out.size(); i-- > 0; value >>= 4) out[i] = kDigits[value & 0xF];
  return out;
}

// The character whose UTF-8 form starts at `text[at]`, with its length; none when the
// bytes there are not UTF-8 (a stray or missing continuation, an overlong form, a
// surrogate, beyond U+10FFFF).
std::optional<char32_t> decodeAt(std::string_view text, size_t at, size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t extra = 0;
  char32_t c = lead;
  if (lead < 0x80) {
    length = 1;
    return c;
  }
  // C0 and C1 could only begin overlong two-byte forms, so starting at C2 spares that length a
  // check below.
  if (lead >= 0xC2 && lead < 0xE0) {
    extra = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // at + extra is the index of the last byte needed, so a sequence cut off by the end of the text
  // is refused before it is read.
  if (at + extra >= text.size()) return std::nullopt;
  for (size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 80 8E goes 0x2, 0x80, 0x200E.
    c = c << 6 | (b & 0x3F);
  }
  const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  length = extra + 1;
  return c;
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
    // decodeAt leaves this 1 when it fails, so a single bad byte is escaped and decoding resumes
    // at the next: E2 followed by "(" gives "\xE2(".
    size_t length = 1;
    const std::optional<char32_t> c = decodeAt(text, at, length);
    if (!c) {
      out += "\\x" + hex(static_cast<unsigned char>(text[at]), 2);
    } else if (isHiddenCharacter(*c)) {
      out += *c > 0xFFFF ? "\\U" + hex(*c, 8) : "\\u" + hex(*c, 4);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace mme
