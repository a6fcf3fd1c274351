// The menu source: the whole document as UTF-8 text, one statement a line, for people and
// for version control. mmetool export writes it, mmetool import reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/document.h"

namespace mme {

// Larger than the source of any text file the editor reads (kMaxTextFileSize).
constexpr size_t kMaxSourceSize = 8 << 20;

// Where a source goes wrong: 1-based line and column (in characters), and what was expected.
struct SourceError {
  int line = 0;
  int column = 0;
  std::string what;
  std::string text() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
  }
};

// The source of a document. References name their target by title, or by number where
// the title does not single it out.
std::string menuSourceText(const MenuData& doc);

// Rebuilds `doc` (an initial document) from a source. On an error `doc` is left partly
// built and the error says where and why.
std::optional<SourceError> readMenuSource(std::string_view source, MenuData& doc);

// A title as the source writes it: a quoted string, code page 437 above 127 as Unicode.
std::string quotedTitle(std::string_view cp437);

}  // namespace mme
