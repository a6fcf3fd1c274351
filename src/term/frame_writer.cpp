#include "term/frame_writer.h"

#include <algorithm>
#include <cstring>

#include "model/cp437.h"

namespace term {

namespace {

constexpr int kCells = pc::kColumns * pc::kRows;
// The most one changed cell takes: a move ("\e[25;80H"), a pen with every look and both
// colours changing ("\e[" "22;24;25;27;", two colour texts with a separator, "m"), a glyph.
constexpr size_t kMostBytesPerCell = 8 + 2 + 12 + 2 * 16 + 1 + 1 + 3;
// The screen cleared first; the cursor put back and shown last.
constexpr size_t kMostBytesAround = 11 + 8 + 11;
constexpr size_t kMostBytesPerFrame = kCells * kMostBytesPerCell + kMostBytesAround;
constexpr size_t kRowBytes = pc::kColumns * sizeof(pc::Cell);

// The bytes of a move to the right by `gap` columns, "\e[C" or "\e[<gap>C".
int forwardMoveSize(int gap) {
  return gap == 1 ? 3 : gap < 10 ? 4 : 5;
}

std::string rgbParameter(bool background, uint32_t rgb) {
  return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb >> 16) + ';' +
         std::to_string(rgb >> 8 & 0xFF) + ';' + std::to_string(rgb & 0xFF);
}

}  // namespace

FrameWriter::FrameWriter(ColourMode mode) : buffer_(kMostBytesPerFrame, '\0') {
  for (int attr = 0; attr < 256; ++attr) {
    PenCode& code = pens_[attr];
    code = mode == ColourMode::Monochrome ? monochromePen(static_cast<uint8_t>(attr))
                                          : colourPen(static_cast<uint8_t>(attr), mode);
    out_ = buffer_.data();
    putPenChanges(code, Pen{});
    code.sizeFromDefaults = static_cast<uint8_t>(out_ - buffer_.data());
  }
  for (int ch = 0; ch < 256; ++ch) {
    const std::string utf8 = mme::toUtf8(mme::cp437ToUnicode(static_cast<uint8_t>(ch)));
    std::copy(utf8.begin(), utf8.end(), glyphs_[ch].bytes.begin());
    glyphs_[ch].size = static_cast<uint8_t>(utf8.size());
  }
}

FrameWriter::ColourText FrameWriter::colourText(std::string_view parameter) {
  ColourText t;
  std::copy(parameter.begin(), parameter.end(), t.text.begin());
  t.size = static_cast<uint8_t>(parameter.size());
  return t;
}

// Attribute bit 7 blinks, so there are only 8 background colours.
FrameWriter::PenCode FrameWriter::colourPen(uint8_t attr, ColourMode mode) {
  PenCode code;
  const int fg = attr & 0x0F, bg = attr >> 4 & 0x07;
  code.pen.fg = static_cast<uint8_t>(fg);
  code.pen.bg = static_cast<uint8_t>(bg);
  if (attr & 0x80) code.pen.looks |= Pen::kBlink;
  if (mode == ColourMode::TrueColour) {
    code.fg = colourText(rgbParameter(false, kVgaPalette[fg]));
    code.bg = colourText(rgbParameter(true, kVgaPalette[bg]));
  } else {
    code.fg = colourText(std::to_string((fg & 8 ? 90 : 30) + ansiColour(fg)));
    code.bg = colourText(std::to_string(40 + ansiColour(bg)));
  }
  return code;
}

// The monochrome adapter: background 7 is reverse video, foreground 1 on black underlines,
// bit 3 brightens the foreground; foreground and background both black show nothing.
FrameWriter::PenCode FrameWriter::monochromePen(uint8_t attr) {
  PenCode code;
  uint8_t& looks = code.pen.looks;
  const int fg = attr & 0x07, bg = attr >> 4 & 0x07;
  const bool reverse = bg == 7;
  if (reverse) looks |= Pen::kReverse;
  if (!reverse && fg == 1) looks |= Pen::kUnderline;
  if (!reverse && (attr & 0x08)) looks |= Pen::kBold;
  if (attr & 0x80) looks |= Pen::kBlink;
  code.hidesGlyph = (attr & 0x77) == 0;
  return code;
}

std::string_view FrameWriter::write(const pc::Frame* last, const pc::Frame& next) {
  if (last && *last == next) return {};
  out_ = buffer_.data();
  if (!last) {
    put("\x1b[0m\x1b[H\x1b[2J");
    pen_ = Pen{};
    penKnown_ = true;
    col_ = row_ = 0;
  } else if (!penKnown_) {
    // The colours the last write left set are not known here: start from the defaults.
    put("\x1b[0m");
    pen_ = Pen{};
    penKnown_ = true;
  }
  for (int row = 0; row < pc::kRows; ++row) {
    const pc::Cell* nextRow = &next.at(0, row);
    const pc::Cell* lastRow = last ? &last->at(0, row) : nullptr;
    if (!lastRow || std::memcmp(lastRow, nextRow, kRowBytes) != 0) writeRow(lastRow, nextRow, row);
  }
  cursor(last, next);
  return {buffer_.data(), static_cast<size_t>(out_ - buffer_.data())};
}

void FrameWriter::writeRow(const pc::Cell* last, const pc::Cell* next, int row) {
  constexpr int kSpan = 4;  // cells compared at once, as one machine word
  static_assert(pc::kColumns % kSpan == 0);
  for (int col = 0; col < pc::kColumns; col += kSpan) {
    if (last && std::memcmp(last + col, next + col, kSpan * sizeof(pc::Cell)) == 0) continue;
    for (int c = col; c < col + kSpan; ++c)
      if (!last || last[c] != next[c]) {
        if (row != row_ || !rewriteGap(next, c)) moveTo(c, row);
        cell(c, row, next[c]);
      }
  }
}

void FrameWriter::cell(int col, int row, pc::Cell c) {
  const PenCode& code = pens_[c.attr];
  setPen(code);
  if (code.hidesGlyph) {
    *out_++ = ' ';
  } else {
    const Glyph& g = glyphs_[c.ch];
    std::memcpy(out_, g.bytes.data(), g.size);
    out_ += g.size;
  }
  // Autowrap is off, so the last column keeps the cursor; where exactly is left unknown.
  col_ = col + 1 < pc::kColumns ? col + 1 : -1;
  row_ = row;
}

bool FrameWriter::rewriteGap(const pc::Cell* row, int col) {
  if (col_ < 0 || col <= col_) return false;
  int size = 0;
  const int most = forwardMoveSize(col - col_);
  for (int c = col_; c < col; ++c) {
    const PenCode& code = pens_[row[c].attr];
    if (code.pen != pen_) return false;
    size += code.hidesGlyph ? 1 : glyphs_[row[c].ch].size;
    if (size >= most) return false;
  }
  for (int c = col_; c < col; ++c) cell(c, row_, row[c]);
  return true;
}

void FrameWriter::moveTo(int col, int row) {
  if (col == col_ && row == row_) return;
  if (row == row_ && col_ >= 0 && col > col_) {
    const int gap = col - col_;
    put("\x1b[");
    if (gap > 1) putNumber(gap);
    *out_++ = 'C';
  } else if (col == 0) {
    put("\x1b[");
    if (row > 0) putNumber(row + 1);
    *out_++ = 'H';
  } else {
    put("\x1b[");
    putNumber(row + 1);
    *out_++ = ';';
    putNumber(col + 1);
    *out_++ = 'H';
  }
  col_ = col;
  row_ = row;
}

void FrameWriter::setPen(const PenCode& code) {
  const Pen& p = code.pen;
  if (p == pen_) return;
  put("\x1b[");
  char* const start = out_;
  putPenChanges(code, pen_);
  // Turning looks off may take more than starting again from the defaults.
  const size_t fromDefaults = 1 + (code.sizeFromDefaults ? 1 + code.sizeFromDefaults : 0);
  if (static_cast<size_t>(out_ - start) > fromDefaults) {
    out_ = start;
    *out_++ = '0';
    if (code.sizeFromDefaults) *out_++ = ';';
    putPenChanges(code, Pen{});
  }
  *out_++ = 'm';
  pen_ = p;
}

// The SGR parameters from pen `from` to `code`'s, separated by semicolons.
void FrameWriter::putPenChanges(const PenCode& code, const Pen& from) {
  const Pen& p = code.pen;
  const char* const start = out_;
  auto add = [this, start](std::string_view part) {
    if (out_ != start) *out_++ = ';';
    put(part);
  };
  const uint8_t changed = p.looks ^ from.looks;
  if (changed & Pen::kBold) add(p.looks & Pen::kBold ? "1" : "22");
  if (changed & Pen::kUnderline) add(p.looks & Pen::kUnderline ? "4" : "24");
  if (changed & Pen::kBlink) add(p.looks & Pen::kBlink ? "5" : "25");
  if (changed & Pen::kReverse) add(p.looks & Pen::kReverse ? "7" : "27");
  if (p.fg != from.fg)
    add(p.fg == Pen::kDefaultColour ? "39" : std::string_view(code.fg.text.data(), code.fg.size));
  if (p.bg != from.bg)
    add(p.bg == Pen::kDefaultColour ? "49" : std::string_view(code.bg.text.data(), code.bg.size));
}

void FrameWriter::cursor(const pc::Frame* last, const pc::Frame& next) {
  const bool wasVisible = last && last->cursorVisible;
  if (next.cursorVisible) {
    moveTo(std::clamp(next.cursorCol, 0, pc::kColumns - 1),
           std::clamp(next.cursorRow, 0, pc::kRows - 1));
    if (!wasVisible) put("\x1b[4 q\x1b[?25h");  // a steady underline, as the BIOS sets it
  } else if (!last || wasVisible) {
    put("\x1b[?25l");
  }
}

void FrameWriter::put(std::string_view bytes) {
  std::memcpy(out_, bytes.data(), bytes.size());
  out_ += bytes.size();
}

// A column or row number, 1 to 99.
void FrameWriter::putNumber(int n) {
  if (n >= 10) *out_++ = static_cast<char>('0' + n / 10);
  *out_++ = static_cast<char>('0' + n % 10);
}

std::string writeFrame(const pc::Frame* last, const pc::Frame& next, ColourMode mode) {
  FrameWriter writer(mode);
  return std::string(writer.write(last, next));
}

}  // namespace term
