// Reading the 80 x 25 screen back as text and attribute grids, for readable comparisons.
#pragma once

#include <string>
#include <vector>

#include "pc/machine.h"

namespace mmetest {

// Row `row` of video memory from `col`, `width` cells, as UTF-8 text.
std::string rowText(const pc::Machine& m, int row, int col = 0, int width = pc::kColumns);
// The attributes of the same cells as two hex digits each, separated by nothing.
std::string rowAttrs(const pc::Machine& m, int row, int col = 0, int width = pc::kColumns);
std::vector<std::string> screenText(const pc::Machine& m);

// Compares a whole screen with a fixture: 25 text rows, and an attribute map whose rows
// give one letter per cell, `legend` telling which attribute each letter stands for.
// Returns an empty string when they agree, otherwise the rows that differ.
std::string compareScreen(const pc::Machine& m, const std::vector<std::string>& text,
                          const std::vector<std::string>& attrMap, const std::string& legend);

}  // namespace mmetest
