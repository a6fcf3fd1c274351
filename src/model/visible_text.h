// Input quoted in a message: every character that a terminal would act on or that shows
// nothing is written as an escape, so that a message can neither steer the terminal nor
// hide what it quotes.
#pragma once

#include <string>
#include <string_view>

namespace mme {

// `text` (UTF-8 where it is, any bytes otherwise) with controls (C0, DEL, C1) and invisible
// characters (format characters, spaces other than the space, line and paragraph
// separators, byte order marks) as \uXXXX or \UXXXXXXXX, and bytes that are not UTF-8 as
// \xHH. Everything else is kept as written.
std::string visibleText(std::string_view text);

// Whether the character is one visibleText escapes.
bool isHiddenCharacter(char32_t c);

// U+FEFF: at the start of a file, a byte order mark.
inline constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace mme
