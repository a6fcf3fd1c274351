// UTF-8 read a character at a time, as Unicode's table of well-formed byte sequences has it:
// no overlong forms, no surrogates, nothing beyond U+10FFFF. The program's one decoder: the
// menu source, text quoted in messages, the literals of code page 437 text, the keys a
// terminal or a page sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mme {

struct Utf8Char {
  enum class Status : uint8_t {
    Character,   // `ch`, in `length` bytes
    Invalid,     // the first `length` bytes (at least one) belong to no character
    Incomplete,  // all `length` bytes begin a character whose rest has not come
  };
  Status status = Status::Incomplete;
  char32_t ch = 0;
  size_t length = 0;
  constexpr bool ok() const { return status == Status::Character; }
};

namespace utf8_detail {

// What a lead byte says: the sequence's length (0: it leads none), the range its second byte
// must lie in, and the character's bits it holds.
struct Lead {
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t bits = 0;
};

constexpr Lead leadOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0, b};
  if (b < 0xC2) return {};  // a continuation byte, or the lead of an overlong form
  if (b < 0xE0) return {2, 0x80, 0xBF, char32_t{b} & 0x1F};
  if (b == 0xE0) return {3, 0xA0, 0xBF, 0};                   // not overlong
  if (b == 0xED) return {3, 0x80, 0x9F, char32_t{b} & 0x0F};  // no surrogate
  if (b < 0xF0) return {3, 0x80, 0xBF, char32_t{b} & 0x0F};
  if (b == 0xF0) return {4, 0x90, 0xBF, 0};  // not overlong
  if (b < 0xF4) return {4, 0x80, 0xBF, char32_t{b} & 0x07};
  if (b == 0xF4) return {4, 0x80, 0x8F, char32_t{b} & 0x07};  // at most U+10FFFF
  return {};
}

}  // namespace utf8_detail

// The character that `bytes` begin with; Incomplete for no bytes at all.
constexpr Utf8Char decodeUtf8(std::string_view bytes) {
  using Status = Utf8Char::Status;
  if (bytes.empty()) return {};
  const utf8_detail::Lead lead = utf8_detail::leadOf(static_cast<unsigned char>(bytes[0]));
  if (lead.length == 0) return {Status::Invalid, 0, 1};
  char32_t ch = lead.bits;
  for (size_t k = 1; k < lead.length; ++k) {
    if (k >= bytes.size()) return {Status::Incomplete, 0, k};
    const auto b = static_cast<unsigned char>(bytes[k]);
    const unsigned char low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (b < low || b > high) return {Status::Invalid, 0, k};
    ch = ch << 6 | (b & 0x3F);
  }
  return {Status::Character, ch, lead.length};
}

}  // namespace mme
