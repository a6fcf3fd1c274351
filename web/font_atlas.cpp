// Builds the page's font: the 256 glyphs of code page 437, 16 bytes of 8 pixels each, in
// code order, taken from a PSF1 console font by its Unicode table.
//   font_atlas FONT.psf OUT.bin
#include <cstdio>
#include <map>
#include <vector>

#include "model/cp437.h"

namespace {

// Rows are 8 pixels wide, one byte each, so this is also the number of bytes in a glyph.
constexpr int kGlyphHeight = 16;
constexpr unsigned char kPsf1Magic[2] = {0x36, 0x04};
constexpr unsigned char kMode512 = 0x01, kModeHasTable = 0x02;
constexpr unsigned kSequenceStart = 0xFFFE, kEntryEnd = 0xFFFF;

// An unreadable file gives an empty result, which main turns down by its size check.
std::vector<unsigned char> readAll(const char* path) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  unsigned char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// Each character the table names, with its glyph (the first that names it); sequences of
// combining characters are passed over.
std::map<char32_t, size_t> glyphsByCharacter(const std::vector<unsigned char>& font, size_t glyphs,
                                             size_t charSize) {
  std::map<char32_t, size_t> found;
  // The table follows the 4-byte header and the bitmaps: with 256 glyphs it starts at 4 + 256 * 16
  // = 4100.
  size_t at = 4 + glyphs * charSize;
  for (size_t glyph = 0; glyph < glyphs && at + 1 < font.size(); ++glyph) {
    bool inSequence = false;
    // Both bytes of a value must be present, so a table cut short ends the search with what was
    // found so far.
    for (; at + 1 < font.size(); at += 2) {
      // Values are stored low byte first: 41 00 is U+0041.
      const unsigned value = font[at] | font[at + 1] << 8;
      if (value == kEntryEnd) break;
      if (value == kSequenceStart)
        inSequence = true;
      else if (!inSequence)
        found.try_emplace(value, glyph);
    }
    // Steps over the end mark to the next glyph's entry.
    at += 2;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: font_atlas FONT.psf OUT.bin\n", stderr);
    return 2;
  }
  const std::vector<unsigned char> font = readAll(argv[1]);
  if (font.size() < 4 || font[0] != kPsf1Magic[0] || font[1] != kPsf1Magic[1] ||
      !(font[2] & kModeHasTable) || font[3] != kGlyphHeight) {
    std::fprintf(stderr, "font_atlas: %s: not a PSF1 font of 8 x 16 with a Unicode table\n",
                 argv[1]);
    return 1;
  }
  const size_t glyphs = font[2] & kMode512 ? 512 : 256;
  const auto byCharacter = glyphsByCharacter(font, glyphs, kGlyphHeight);
  std::vector<unsigned char> out;
  // Nothing is written until all 256 codes have a glyph, so a missing one leaves any earlier
  // output file untouched.
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = mme::cp437ToUnicode(static_cast<uint8_t>(code));
    const auto it = byCharacter.find(ch);
    if (it == byCharacter.end()) {
      std::fprintf(stderr, "font_atlas: no glyph for code %02X (U+%04X)\n", code, unsigned(ch));
      return 1;
    }
    // In bounds for any glyph found, since table entries are read only from beyond the complete
    // bitmaps.
    const unsigned char* glyph = font.data() + 4 + it->second * kGlyphHeight;
    out.insert(out.end(), glyph, glyph + kGlyphHeight);
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  // fclose is tested too, because buffered bytes may fail to reach the disk only then.
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "font_atlas: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
