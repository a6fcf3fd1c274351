#include "support/reference_frame_writer.h"

#include <algorithm>

#include "model/cp437.h"

namespace mmetest {

namespace {

using term::ansiColour;
using term::ColourMode;
using term::kVgaPalette;

// What an attribute looks like on the terminal. Colours are SGR parameter texts; empty is
// the terminal's default colour.
struct Pen {
  std::string fg, bg;
  bool bold = false, underline = false, blink = false, reverse = false;
  bool operator==(const Pen&) const = default;
};

std::string rgbColour(bool background, uint32_t rgb) {
  return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb >> 16) + ';' +
         std::to_string(rgb >> 8 & 0xFF) + ';' + std::to_string(rgb & 0xFF);
}

// Attribute bit 7 blinks, so there are only 8 background colours.
Pen colourPen(uint8_t attr, ColourMode mode) {
  Pen p;
  const int fg = attr & 0x0F, bg = attr >> 4 & 0x07;
  if (mode == ColourMode::TrueColour) {
    p.fg = rgbColour(false, kVgaPalette[fg]);
    p.bg = rgbColour(true, kVgaPalette[bg]);
  } else {
    p.fg = std::to_string((fg & 8 ? 90 : 30) + ansiColour(fg));
    p.bg = std::to_string(40 + ansiColour(bg));
  }
  p.blink = attr & 0x80;
  return p;
}

// The monochrome adapter: background 7 is reverse video, foreground 1 on black underlines,
// bit 3 brightens the foreground.
Pen monochromePen(uint8_t attr) {
  Pen p;
  const int fg = attr & 0x07, bg = attr >> 4 & 0x07;
  p.reverse = bg == 7;
  p.underline = !p.reverse && fg == 1;
  p.bold = !p.reverse && (attr & 0x08);
  p.blink = attr & 0x80;
  return p;
}

// Foreground and background both black show nothing on the monochrome adapter.
bool invisibleOnMonochrome(uint8_t attr) {
  return (attr & 0x77) == 0;
}

Pen penFor(uint8_t attr, ColourMode mode) {
  return mode == ColourMode::Monochrome ? monochromePen(attr) : colourPen(attr, mode);
}

class Writer {
 public:
  explicit Writer(ColourMode mode) : mode_(mode) {}

  void clearScreen() {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = Pen{};
    col_ = row_ = 0;
  }

  void resetPen() {
    out_ += "\x1b[0m";
    pen_ = Pen{};
  }

  void cell(int col, int row, pc::Cell c) {
    moveTo(col, row);
    setPen(penFor(c.attr, mode_));
    const bool blank = mode_ == ColourMode::Monochrome && invisibleOnMonochrome(c.attr);
    out_ += mme::toUtf8(blank ? U' ' : mme::cp437ToUnicode(c.ch));
    // Autowrap is off, so the last column keeps the cursor; where exactly is left unknown.
    col_ = col + 1 < pc::kColumns ? col + 1 : -1;
  }

  void cursor(const pc::Frame* last, const pc::Frame& next) {
    const bool wasVisible = last && last->cursorVisible;
    if (next.cursorVisible) {
      moveTo(std::clamp(next.cursorCol, 0, pc::kColumns - 1),
             std::clamp(next.cursorRow, 0, pc::kRows - 1));
      if (!wasVisible) out_ += "\x1b[4 q\x1b[?25h";  // a steady underline, as the BIOS sets it
    } else if (!last || wasVisible) {
      out_ += "\x1b[?25l";
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void moveTo(int col, int row) {
    if (col == col_ && row == row_) return;
    if (row == row_ && col_ >= 0 && col > col_) {
      const int gap = col - col_;
      out_ += gap == 1 ? "\x1b[C" : "\x1b[" + std::to_string(gap) + "C";
    } else if (col == 0) {
      out_ += row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
    } else {
      out_ += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
    }
    col_ = col;
    row_ = row;
  }

  void setPen(const Pen& p) {
    if (p == pen_) return;
    std::string sgr;
    auto add = [&sgr](const std::string& part) {
      if (!sgr.empty()) sgr += ';';
      sgr += part;
    };
    if (p.bold != pen_.bold) add(p.bold ? "1" : "22");
    if (p.underline != pen_.underline) add(p.underline ? "4" : "24");
    if (p.blink != pen_.blink) add(p.blink ? "5" : "25");
    if (p.reverse != pen_.reverse) add(p.reverse ? "7" : "27");
    if (p.fg != pen_.fg) add(p.fg.empty() ? "39" : p.fg);
    if (p.bg != pen_.bg) add(p.bg.empty() ? "49" : p.bg);
    out_ += "\x1b[" + sgr + 'm';
    pen_ = p;
  }

  ColourMode mode_;
  std::string out_;
  Pen pen_;
  int col_ = -1, row_ = -1;  // where the terminal's cursor is; -1 unknown
};

}  // namespace

std::string referenceFrameBytes(const pc::Frame* last, const pc::Frame& next, ColourMode mode) {
  if (last && *last == next) return {};
  Writer w(mode);
  // The colours the last write left set are not known here: start from the defaults.
  if (!last)
    w.clearScreen();
  else
    w.resetPen();
  for (int row = 0; row < pc::kRows; ++row)
    for (int col = 0; col < pc::kColumns; ++col)
      if (!last || last->at(col, row) != next.at(col, row)) w.cell(col, row, next.at(col, row));
  w.cursor(last, next);
  return w.take();
}

}  // namespace mmetest
