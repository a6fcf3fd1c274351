/*
 * Words the notice for a terminal smaller than the PC's screen and makes the bytes that show it,
 * as well as the request for a larger size. smallTerminalLines tries its wordings from long to
 * short, each wrapped to the width, and takes the first that fits the rows. Sizes pass through the
 * wrapping as single words held together by kJoin, which wrap turns back into spaces at the end.
 */
#include "term/small_terminal_notice.h"

#include <algorithm>

#include "pc/machine.h"

namespace term {

namespace {

// Joins the words of a size so that wrapping never breaks it; a space again once wrapped.
constexpr char kJoin = '\x01';

// 60 by 20 becomes one word of 7 characters, as wide as the "60 x 20" finally shown.
std::string sizeText(int cols, int rows) {
  return std::to_string(cols) + kJoin + 'x' + kJoin + std::to_string(rows);
}

// What the terminal lacks: "25 rows", "80 columns" or both.
std::string wanted(TerminalSize size) {
  // At least one side must be too small: wide enough here means that rows are lacking.
  if (size.cols >= pc::kColumns) return std::to_string(pc::kRows) + kJoin + "rows";
  if (size.rows >= pc::kRows) return std::to_string(pc::kColumns) + kJoin + "columns";
  return sizeText(pc::kColumns, pc::kRows);
}

// Greedy word wrap; a word longer than the width is cut into pieces that fill it.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  // `width` must be at least 1, or the cutting loop below would never shorten its word. At width
  // 7, "one two three" gives "one two", which fits exactly, and "three".
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // The last piece is not pushed but becomes the current line, so the next word may still join
    // it. At width 4, "terminal" pushes "term" and keeps "inal".
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  // One character replaces another, so the widths measured above still hold.
  for (std::string& l : lines) std::replace(l.begin(), l.end(), kJoin, ' ');
  return lines;
}

std::vector<std::string> layOut(const std::vector<std::string>& paragraphs, size_t width,
                                bool spaced) {
  std::vector<std::string> lines;
  for (const std::string& p : paragraphs) {
    if (spaced && !lines.empty()) lines.emplace_back();
    for (std::string& l : wrap(p, width)) lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace

// From the fullest wording to the shortest; the shortest starts with the size, so that a
// terminal of a line or two still shows it.
std::vector<std::string> smallTerminalLines(TerminalSize size, bool endAsked, bool offerResize) {
  const std::string own = sizeText(size.cols, size.rows);
  const std::string needed = sizeText(pc::kColumns, pc::kRows);
  const std::string leave = ", or press Ctrl+C twice to leave.";
  const std::string firsts[] = {"mme needs a terminal of " + needed + " or more; this one is " +
                                    own + ": enlarge the window to " + wanted(size) + leave,
                                own + ": mme needs " + needed + "; enlarge the window" + leave,
                                own + ": mme needs " + needed + "."};
  std::vector<std::string> rest;
  if (endAsked) rest.emplace_back(kEndNotice);
  if (offerResize)
    rest.push_back(std::string("Press ") + kAskForSizeKey + " to ask the terminal for " +
                   wanted(size) + ".");
  // A reported size of zero or less counts as 1, which wrap needs to finish.
  const size_t width = static_cast<size_t>(std::max(size.cols, 1));
  const size_t rows = static_cast<size_t>(std::max(size.rows, 1));
  std::vector<std::string> lines;
  // Each wording is tried with blank lines between paragraphs, then without, before a shorter one
  // is taken.
  for (const std::string& first : firsts)
    for (bool spaced : {true, false}) {
      std::vector<std::string> paragraphs = {first};
      paragraphs.insert(paragraphs.end(), rest.begin(), rest.end());
      lines = layOut(paragraphs, width, spaced);
      if (lines.size() <= rows) return lines;
    }
  // Nothing fitted, so `lines` holds the shortest wording unspaced and loses its end.
  lines.resize(rows);
  return lines;
}

std::string smallTerminalNotice(TerminalSize size, bool endAsked, bool offerResize) {
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const std::vector<std::string> lines = smallTerminalLines(size, endAsked, offerResize);
  // Each line gets its own cursor move, counted from 1, so no line break can scroll the screen.
  for (size_t i = 0; i < lines.size(); ++i)
    out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
  return out;
}

// Only a side that is too small grows: 100 columns by 20 rows asks for 25 rows and 100 columns,
// rows first.
std::string sizeRequest(TerminalSize size) {
  return "\x1b[8;" + std::to_string(std::max(size.rows, pc::kRows)) + ";" +
         std::to_string(std::max(size.cols, pc::kColumns)) + "t";
}

}  // namespace term
