/*
 * Turns cells of the machine's video memory into strings that a test can compare and print.
 * Characters go from code page 437 to Unicode and then to UTF-8; attributes become two hex digits
 * or letters of a legend. The whole-screen comparison reads each row through the row reader and
 * gathers differences instead of stopping at the first.
 */
#include "support/screen_grid.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "model/cp437.h"

namespace mmetest {

std::string rowText(const pc::Machine& m, int row, int col, int width) {
  std::string out;
  for (int c = col; c < col + width; ++c)
    out += mme::toUtf8(mme::cp437ToUnicode(m.video.cell(c, row).ch));
  return out;
}

std::string rowAttrs(const pc::Machine& m, int row, int col, int width) {
  std::string out;
  char hex[3];
  for (int c = col; c < col + width; ++c) {
    std::snprintf(hex, sizeof hex, "%02X", m.video.cell(c, row).attr);
    out += hex;
  }
  return out;
}

std::vector<std::string> screenText(const pc::Machine& m) {
  std::vector<std::string> rows;
  rows.reserve(pc::kRows);
  for (int r = 0; r < pc::kRows; ++r) rows.push_back(rowText(m, r));
  return rows;
}

std::string compareScreen(const pc::Machine& m, const std::vector<std::string>& text,
                          const std::vector<std::string>& attrMap, const std::string& legend) {
  // legend: "a=0B b=0A ..." letters to attribute bytes.
  std::map<char, int> attrOf;
  // Items are split at white space: "a=0B" maps a to 11, the middle character being skipped
  // unread. An item without hex digits after it makes the parse throw.
  std::istringstream in(legend);
  std::string item;
  while (in >> item) attrOf[item[0]] = std::stoi(item.substr(2), nullptr, 16);
  std::ostringstream diff;
  for (int r = 0; r < pc::kRows; ++r) {
    const std::string got = rowText(m, r);
    // Rows past the end of the fixture are not compared.
    if (r < static_cast<int>(text.size()) && got != text[r])
      diff << "row " << r << " text\n  want |" << text[r] << "|\n  got  |" << got << "|\n";
    if (r >= static_cast<int>(attrMap.size())) continue;
    std::string gotMap;
    for (int c = 0; c < pc::kColumns; ++c) {
      const int a = m.video.cell(c, r).attr;
      // Stays '?' for an attribute the legend lacks.
      char letter = '?';
      for (const auto& [k, v] : attrOf)
        if (v == a) letter = k;
      gotMap += letter;
    }
    if (gotMap != attrMap[r])
      diff << "row " << r << " attributes\n  want |" << attrMap[r] << "|\n  got  |" << gotMap
           << "|\n";
  }
  return diff.str();
}

}  // namespace mmetest
