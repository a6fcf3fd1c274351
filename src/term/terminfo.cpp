/*
 * Finds how many colours a terminal type has by reading compiled terminfo entries.
 * lookUpTerminalColours tries the database directories in order, reads a found file whole and
 * hands its bytes to terminfoColours, which checks the header and works out where the one number
 * lies. Bytes that do not parse let the search go on to the next directory, while -1 is an answer
 * and ends it.
 */
#include "term/terminfo.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace term {

namespace {

constexpr int kLegacyMagic = 0432;     // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits
constexpr int kMaxColorsIndex = 13;
constexpr size_t kHeaderSize = 12;

// The caller makes sure that `at + width` lies within the bytes. Two-byte values are
// sign-extended, so FF FF reads as -1; the bytes 1A 01 give 0x011A, which is kLegacyMagic.
int32_t littleEndian(std::string_view bytes, size_t at, size_t width) {
  uint32_t v = 0;
  for (size_t k = 0; k < width; ++k)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  if (width == 2) return static_cast<int16_t>(v);
  return static_cast<int32_t>(v);
}

std::vector<std::string> databaseDirectories() {
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO")) dirs.emplace_back(t);
  if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      // An empty item adds no directory: "a::b" gives "a" and "b".
      if (colon != 0) dirs.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    dirs.emplace_back(d);
  return dirs;
}

}  // namespace

std::optional<int> terminfoColours(std::string_view e) {
  if (e.size() < kHeaderSize) return std::nullopt;
  const int magic = littleEndian(e, 0, 2);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  const size_t width = magic == kExtendedMagic ? 4 : 2;
  const int namesSize = littleEndian(e, 2, 2), boolCount = littleEndian(e, 4, 2);
  const int numberCount = littleEndian(e, 6, 2);
  if (namesSize < 0 || boolCount < 0 || numberCount < 0) return std::nullopt;
  size_t at = kHeaderSize + static_cast<size_t>(namesSize) + static_cast<size_t>(boolCount);
  // With 17 bytes of names and 4 booleans, 12 + 17 + 4 = 33 becomes 34; the legacy number then
  // lies at 34 + 13 * 2 = 60.
  at += at % 2;  // the numbers start on an even byte
  if (numberCount <= kMaxColorsIndex) return -1;
  at += kMaxColorsIndex * width;
  if (at + width > e.size()) return std::nullopt;
  const int colours = littleEndian(e, at, width);
  return colours < 0 ? -1 : colours;
}

std::optional<int> lookUpTerminalColours(const std::string& term) {
  // A slash would lead the path out of the database directory, and term[0] below needs a first
  // character.
  if (term.empty() || term.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& dir : databaseDirectories()) {
    std::string path = dir;
    path.append("/").append(1, term[0]).append("/").append(term);
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (const auto colours = terminfoColours(bytes)) return colours;
  }
  return std::nullopt;
}

}  // namespace term
