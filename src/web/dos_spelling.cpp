/*
 * Converts file names between UTF-8 and code page 437, one character to one byte. ASCII passes
 * unchanged both ways; only the way to DOS can fail, and dosNameOf adds upper-casing and the check
 * for a valid name.
 */
#include "web/dos_spelling.h"

#include "model/cp437.h"
#include "model/utf8.h"

namespace web {

std::optional<std::string> dosNameFromHostName(std::string_view hostName) {
  std::string dos;
  while (!hostName.empty()) {
    const mme::Utf8Char c = mme::decodeUtf8(hostName);
    if (!c.ok()) return std::nullopt;
    hostName.remove_prefix(c.length);
    if (c.ch < 0x80) {
      dos += static_cast<char>(c.ch);
      continue;
    }
    const int code = mme::unicodeToCp437(c.ch);
    // hostNameFromDosName writes bytes below 0x80 as ASCII, so such a code would not lead back to
    // this character.
    if (code < 0x80) return std::nullopt;
    dos += static_cast<char>(code);
  }
  return dos;
}

std::string hostNameFromDosName(std::string_view dosName) {
  std::string host;
  for (const char c : dosName) {
    const auto b = static_cast<unsigned char>(c);
    host += b < 0x80 ? std::string(1, c) : mme::toUtf8(mme::cp437ToUnicode(b));
  }
  return host;
}

std::optional<std::string> dosNameOf(std::string_view given) {
  std::optional<std::string> dos = dosNameFromHostName(given);
  if (!dos) return std::nullopt;
  // Only ASCII letters change: "ä.tmt" becomes \x84.TMT, with the small ä kept.
  for (char& c : *dos)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!pc::isValidDosName(*dos)) return std::nullopt;
  return dos;
}

pc::HostNameSpelling utf8HostNames() {
  return {[](const std::string& host) { return dosNameFromHostName(host); },
          [](const std::string& dos) { return hostNameFromDosName(dos); }};
}

}  // namespace web
