// The browser's file system names its files in UTF-8, the PC's drives in code page 437: a DOS
// name's byte from 0x80 is spelt there as the character code page 437 shows for it, so that
// a file uploaded as ÄÖ.TMT is \x8E\x99.TMT on the PC, two characters and two bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/disk.h"

namespace web {

// The DOS name a host name spells: nothing when it is not UTF-8, or holds a character that
// code page 437 has not (or has only as a picture of a control code).
std::optional<std::string> dosNameFromHostName(std::string_view hostName);
std::string hostNameFromDosName(std::string_view dosName);
// The DOS name a name the user gave spells, its letters A to Z upper-cased as DOS does;
// nothing when it spells no valid DOS name.
std::optional<std::string> dosNameOf(std::string_view given);

pc::HostNameSpelling utf8HostNames();

}  // namespace web
