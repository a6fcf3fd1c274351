// The PC's frame as terminal output: the bytes that change what the terminal shows from one
// frame into the next. The caller keeps the last frame it sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace term {

enum class ColourMode : uint8_t {
  Monochrome,  // the monochrome adapter's looks: bright, underline, reverse, blink
  Ansi16,      // the 16 ANSI colours, mapped by colour
  TrueColour   // the exact VGA palette in 24-bit colour
};

// The VGA text palette, 0xRRGGBB.
inline constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The ANSI colour number (0-7) of a PC colour's low three bits: the PC counts blue, green,
// red from bit 0 up, ANSI red, green, blue.
constexpr int ansiColour(int pcColour) {
  return (pcColour & 2) | (pcColour & 1) << 2 | (pcColour & 4) >> 2;
}

// Writes frames for one terminal in one colour mode, into a buffer made once. It remembers
// the pen and the cursor position its last write left the terminal with: a write with a
// `last` frame takes the terminal to be as this writer left it, so nothing else may move
// the cursor or set colours in between (write without a `last` after that).
class FrameWriter {
 public:
  explicit FrameWriter(ColourMode mode);

  // What turns the terminal's picture of `last` into `next`; with no `last`, the whole
  // screen (clearing what lies outside 80 x 25). Empty when nothing changed. Expects the
  // terminal in the state the terminal host sets up: autowrap off. The bytes stay valid
  // until the next write.
  std::string_view write(const pc::Frame* last, const pc::Frame& next);

 private:
  // What an attribute looks like on the terminal: its colours (an index into the palette,
  // kDefaultColour for the terminal's own) and its looks.
  struct Pen {
    static constexpr uint8_t kDefaultColour = 0xFF;
    static constexpr uint8_t kBold = 1, kUnderline = 2, kBlink = 4, kReverse = 8;
    uint8_t fg = kDefaultColour, bg = kDefaultColour;
    uint8_t looks = 0;
    bool operator==(const Pen&) const = default;
  };
  // Longest SGR colour parameter: "38;2;170;170;170".
  static constexpr size_t kColourTextSize = 16;
  struct ColourText {
    std::array<char, kColourTextSize> text{};
    uint8_t size = 0;
  };
  // An attribute, ready to write.
  struct PenCode {
    Pen pen;
    ColourText fg, bg;
    bool hidesGlyph = false;       // shown as a blank whatever the character
    uint8_t sizeFromDefaults = 0;  // of its SGR parameters after a reset
  };
  struct Glyph {
    std::array<char, 3> bytes{};  // code page 437 lies in the Basic Multilingual Plane
    uint8_t size = 0;
  };

  static ColourText colourText(std::string_view parameter);
  static PenCode colourPen(uint8_t attr, ColourMode mode);
  static PenCode monochromePen(uint8_t attr);

  void writeRow(const pc::Cell* last, const pc::Cell* next, int row);
  void cell(int col, int row, pc::Cell c);
  // Writes again the unchanged cells up to `col` where that is shorter than moving there.
  bool rewriteGap(const pc::Cell* row, int col);
  void moveTo(int col, int row);
  void setPen(const PenCode& code);
  void putPenChanges(const PenCode& code, const Pen& from);
  void cursor(const pc::Frame* last, const pc::Frame& next);
  void put(std::string_view bytes);
  void putNumber(int n);

  std::array<PenCode, 256> pens_;
  std::array<Glyph, 256> glyphs_;
  std::string buffer_;  // sized for the largest frame once
  char* out_ = nullptr;
  Pen pen_;
  bool penKnown_ = false;
  int col_ = -1, row_ = -1;  // where the terminal's cursor is; -1 unknown
};

// A frame written by a writer of its own: the pen and the cursor are not known at the
// start.
std::string writeFrame(const pc::Frame* last, const pc::Frame& next, ColourMode mode);

}  // namespace term
