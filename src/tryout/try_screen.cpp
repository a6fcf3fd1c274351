/*
 * Composes the try-out's screen in a Picture that the caller owns; nothing here writes to video
 * memory or keeps state between calls. The draw functions put their text through putText, which
 * clips at the screen's edges, and a later one covers what an earlier one drew, so drawSampleText,
 * which fills every cell, has to come first. The transcript is laid out as rows of text before it
 * is drawn. insideBox and optionAt turn a pointer position back into a place in the box that
 * drawPopup draws.
 */
#include "tryout/try_screen.h"

#include <algorithm>
#include <utility>

#include "model/cp437.h"

namespace tryout {

using namespace mme::literals;

namespace {

// Plain text on a DOS screen, to judge a pop-up's attribute against, with a ruler of
// columns to judge where it stands.
const char* const kSampleText[] = {
    "C:\\>type NOTES.TXT"_cp437,
    "Sample text on a plain DOS screen. The image's pop-ups stand over it where it"_cp437,
    "asks the driver to put them, drawn from their stored lines in their stored"_cp437,
    "attribute, so that their colours can be judged against ordinary text."_cp437,
    ""_cp437,
    "A mouse button does what the current mouse state says for it; moving the mouse"_cp437,
    "far enough fires a movement slot. In a pop-up the line under the pointer is lit:"_cp437,
    "a left click sends its keys and follows its action; a right click, or a click"_cp437,
    "outside the pop-up, closes it. Tab shows the current mouse state."_cp437,
    ""_cp437,
    "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"_cp437,
    "░░░░░░░░░░▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓██████████"_cp437,
    ""_cp437,
    "C:\\>"_cp437,
};

// A host path as the screen can show it: printable ASCII as it is, each other character
// (a UTF-8 sequence) as one '?'.
std::string shownName(const std::string& path) {
  std::string out;
  for (const unsigned char c : path) {
    // Continuation bytes, 0x80 to 0xBF, match neither branch and drop out, so the two bytes C3 84
    // give one '?'. Control bytes and 0x7F become '?' too.
    if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else if (c < 0x80 || c >= 0xC0)
      out += '?';
  }
  return out;
}

// "····+····1····+····2…": the tens of each tenth column.
std::string ruler() {
  std::string r;
  // Columns count from 0: column 0 shows '0', column 5 '+', column 10 '1' and column 70 '7'.
  for (int col = 0; col < pc::kColumns; ++col)
    r += col % 10 == 0 ? static_cast<char>('0' + col / 10 % 10) : col % 5 == 0 ? '+' : '\xFA';
  return r;
}

// Below the 14 sample lines, which take rows 0 to 13, and above the transcript's rule on row 21.
constexpr int kRulerRow = 19;

}  // namespace

Palette paletteFor(bool monochrome) {
  Palette p;
  // Bright white on black in place of white on blue; the other attributes use no colour and stay.
  if (monochrome) p.panel = 0x0F;
  return p;
}

void putText(Picture& picture, int col, int row, const std::string& text, uint8_t attr) {
  if (row < 0 || row >= pc::kRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    // Skips the cell instead of stopping, since text that starts left of column 0 may still reach
    // the screen.
    if (c < 0 || c >= pc::kColumns) continue;
    picture[static_cast<size_t>(row) * pc::kColumns + c] = {static_cast<uint8_t>(text[i]), attr};
  }
}

void drawSampleText(Picture& picture, const Palette& palette) {
  picture.fill({' ', palette.text});
  int row = 0;
  for (const char* line : kSampleText) putText(picture, 0, row++, line, palette.text);
  putText(picture, 0, kRulerRow, ruler(), palette.text);
}

// `width` must be above 0, or `from` would not advance. The result has at least one row, even for
// an empty item.
std::vector<std::string> wrapSent(const std::string& item, int width) {
  const auto room = static_cast<size_t>(width);
  std::vector<std::string> rows;
  size_t from = 0;
  while (item.size() - from > room) {
    // After the last blank that fits, between key names; inside a long word, at the edge.
    const size_t blank = item.rfind(' ', from + room);
    // The search starts one past the row's end, because the blank itself is dropped: "ab cd ef" at
    // width 5 breaks at index 5 into "ab cd" and "ef". A blank at or before `from` would give an
    // empty row or go backwards.
    if (blank != std::string::npos && blank > from) {
      rows.push_back(item.substr(from, blank - from));
      from = blank + 1;
    } else {
      rows.push_back(item.substr(from, room));
      from += room;
    }
  }
  rows.push_back(item.substr(from));
  return rows;
}

std::vector<std::string> transcriptLines(const std::deque<std::string>& sent, int width, int rows) {
  const std::string separator = " \xB3 ";
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& item : sent) {
    if (!line.empty() &&
        line.size() + separator.size() + item.size() <= static_cast<size_t>(width)) {
      line += separator + item;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // The item's last row stays open in `line`, so the next item may still join it; the rows
    // before it are finished. At width 80, a row of 40 takes an item of 37 with the 3-character
    // separator, but not one of 38.
    std::vector<std::string> wrapped = wrapSent(item, width);
    line = std::move(wrapped.back());
    wrapped.pop_back();
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
  }
  if (!line.empty()) lines.push_back(line);
  // Drops the oldest rows. Without the size test, `end() - rows` would point before the beginning.
  if (lines.size() > static_cast<size_t>(rows)) lines.erase(lines.begin(), lines.end() - rows);
  return lines;
}

void drawTranscript(Picture& picture, const std::deque<std::string>& sent, const Palette& palette) {
  // The caption and its line come to 81 characters; putText cuts the last one at the screen's
  // edge.
  putText(picture, 0, kRuleRow, "\xC4\xC4 Sent, newest last " + std::string(60, '\xC4'),
          palette.text);
  const std::vector<std::string> lines = transcriptLines(sent, pc::kColumns, kTranscriptRows);
  for (size_t i = 0; i < lines.size(); ++i)
    putText(picture, 0, kTranscriptRow + static_cast<int>(i), lines[i], palette.transcript);
}

void drawStatusRow(Picture& picture, const std::string& fileName, const Palette& palette) {
  const std::string keys = "Tab mouse state  Esc, q or Ctrl+C leave ";
  // The 9 are the 8 characters of " Trying " and at least one blank before the keys. The keys take
  // 40, which leaves 31 for the name; a longer one keeps its last 28 after "...", where a path has
  // its file name.
  const size_t room = pc::kColumns - keys.size() - 9;
  std::string name = shownName(fileName);
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  std::string row = " Trying " + name;
  row += std::string(pc::kColumns - keys.size() - row.size(), ' ') + keys;
  putText(picture, 0, kStatusRow, row, palette.status);
}

void drawPopup(Picture& picture, const mme::ImageMenu& menu, int lit) {
  const auto attr = static_cast<uint8_t>(menu.attribute);
  for (size_t i = 0; i < menu.lines.size(); ++i)
    putText(picture, menu.x, menu.y + static_cast<int>(i), menu.lines[i], attr);
  if (lit < 0) return;
  const int row = menu.y + 3 + lit;
  // Leaves out the frame's two columns. The XOR flips the colour bits of text and background but
  // keeps the intensity and blink bits: 0x1F becomes 0x68.
  for (int col = menu.x + 1; col < menu.x + menu.boxWidth - 1; ++col)
    if (col < pc::kColumns && row < pc::kRows)
      picture[static_cast<size_t>(row) * pc::kColumns + col].attr ^= 0x77;
}

void drawPanel(Picture& picture, const std::vector<std::string>& lines, const Palette& palette) {
  const int inner = kPanelWidth - 2;
  const std::string caption = " Mouse state now (Tab hides) ";
  putText(picture, kPanelCol, kPanelRow,
          "\xDA\xC4" + caption +
              std::string(static_cast<size_t>(inner - 1) - caption.size(), '\xC4') + "\xBF",
          palette.panel);
  int row = kPanelRow + 1;
  for (const std::string& line : lines) {
    std::string text = "\xB3 ";
    // At most 43 characters of the line are kept; padding to 46 leaves a blank before the right
    // frame, which makes 47.
    text.append(line, 0, static_cast<size_t>(inner - 2));
    text.resize(static_cast<size_t>(inner) + 1, ' ');
    text += '\xB3';
    putText(picture, kPanelCol, row++, text, palette.panel);
  }
  putText(picture, kPanelCol, row,
          "\xC0" + std::string(static_cast<size_t>(inner), '\xC4') + "\xD9", palette.panel);
}

bool insideBox(const mme::ImageMenu& menu, int col, int row) {
  return col >= menu.x && col < menu.x + menu.boxWidth && row >= menu.y &&
         row < menu.y + menu.boxHeight;
}

int optionAt(const mme::ImageMenu& menu, int col, int row) {
  if (col <= menu.x || col >= menu.x + menu.boxWidth - 1) return -1;
  // Options begin three rows below the box's top, as in drawPopup, so the result can serve as its
  // `lit`: with the box at row 5, row 8 is option 0.
  const int index = row - menu.y - 3;
  return index >= 0 && index < static_cast<int>(menu.options.size()) ? index : -1;
}

}  // namespace tryout
