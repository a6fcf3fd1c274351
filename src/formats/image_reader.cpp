/*
 * Reads image bytes into header, menus and macros in one forward pass, then checks the references
 * in a second. Parser keeps a single cursor, pos_, which each block method leaves on the byte
 * after its block, so the order of the calls is the order of the blocks in the image. The
 * references wait for the second pass because they may name blocks that stand further on. The
 * first fault ends the work, and the contents filled up to then stay in the caller's
 * ImageContents.
 */
#include "formats/image_reader.h"

#include <algorithm>

#include "formats/menu_image.h"
#include "model/box_line.h"

namespace mme {

namespace {

// Strips blanks only, and gives an empty string for text that is all blanks.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class Parser {
 public:
  // Keeps a view of the bytes, so they must outlive the parser.
  explicit Parser(std::span<const uint8_t> b) : b_(b) {}

  std::optional<ImageFault> parse(ImageContents& image) {
    // word does no bounds check, so the size must be tested before the header words are read.
    if (b_.size() < kImageHeaderSize)
      return ImageFault{b_.size(), "the image ends inside its header"};
    for (int i = 0; i < 9; ++i) image.header[i] = word(2 * static_cast<size_t>(i));
    pos_ = kImageHeaderSize;
    // Menus come first. The first byte that is no menu marker ends them, and from there to the end
    // only key blocks are accepted, so a menu after a macro is a fault.
    while (pos_ < b_.size() && b_[pos_] == kMenuMarker) {
      image.menus.emplace_back();
      if (auto f = parseMenu(image.menus.back())) return f;
    }
    while (pos_ < b_.size()) {
      image.macros.emplace_back();
      if (auto f = parseImageKeyBlock(image.macros.back(), "a menu block (02) or a key block (08)"))
        return f;
    }
    return std::nullopt;
  }

 private:
  // Low byte first: bytes 34 12 give 0x1234. Callers must have checked with has that both bytes
  // exist.
  uint16_t word(size_t at) const { return static_cast<uint16_t>(b_[at] | b_[at + 1] << 8); }
  bool has(size_t at, size_t count) const { return at + count <= b_.size(); }
  ImageFault endsAt(const char* inside) const {
    return {b_.size(), std::string("the image ends inside ") + inside};
  }

  // Reads the six fixed bytes, the drawn box, the option list and then the option records, in that
  // order. On success pos_ stands after the last option's key block.
  std::optional<ImageFault> parseMenu(ImageMenu& menu) {
    menu.offset = pos_;
    if (!has(pos_, 6)) return endsAt("a menu block");
    menu.x = b_[pos_ + 1];
    menu.y = b_[pos_ + 2];
    menu.boxWidth = b_[pos_ + 3];
    menu.boxHeight = b_[pos_ + 4];
    menu.attribute = b_[pos_ + 5];
    // These limits must hold before anything below runs: a width of at least 4 keeps the title
    // width passed to buildBoxLine from going negative, and a height of at least 4 guarantees the
    // row lines[1] and an option count of zero or more.
    if (menu.boxWidth < 4 || menu.boxWidth > kMaxBoxLine)
      return ImageFault{pos_ + 3, "box width " + std::to_string(menu.boxWidth) + " outside 4-29"};
    if (menu.boxHeight < 4 || menu.boxHeight > kMaxOptions + 4)
      return ImageFault{pos_ + 4, "box height " + std::to_string(menu.boxHeight) + " outside 4-24"};
    pos_ += 6;
    // Four rows are not options: top border, title, separator and bottom border. A height of 7
    // means 3 options.
    const int n = menu.boxHeight - 4;
    for (int row = 0; row < menu.boxHeight; ++row)
      if (auto f = parseBoxLine(menu, row)) return f;
    // Drops the border cell at each end before trimming; a box 10 wide leaves 8 cells.
    menu.title = trimmed(menu.lines[1].substr(1, static_cast<size_t>(menu.boxWidth - 2)));
    std::vector<uint16_t> listed;
    for (int i = 0; i < n; ++i, pos_ += 2) {
      if (!has(pos_, 2)) return endsAt("an option list");
      listed.push_back(word(pos_));
    }
    if (!has(pos_, 2)) return endsAt("an option list");
    if (word(pos_) != kEndOfList) return ImageFault{pos_, "the option list does not end with FFFF"};
    pos_ += 2;
    // The records must follow each other without gaps. parseOption moves pos_ past the option's
    // key block, so each listed offset is compared with the place where the previous record ended.
    for (int i = 0; i < n; ++i) {
      if (listed[static_cast<size_t>(i)] != pos_)
        return ImageFault{pos_, "option " + std::to_string(i + 1) + " is listed at " +
                                    std::to_string(listed[static_cast<size_t>(i)]) +
                                    " but stands here"};
      menu.options.emplace_back();
      ImageOption& option = menu.options.back();
      // Rows 0 to 2 are the top border, title and separator, so option i is drawn on row 3 + i.
      option.title = trimmed(
          menu.lines[3 + static_cast<size_t>(i)].substr(1, static_cast<size_t>(menu.boxWidth - 2)));
      if (auto f = parseOption(option)) return f;
    }
    return std::nullopt;
  }

  // Compares the row with a freshly drawn frame of the same width. On text rows only the two edge
  // cells must match, while border and separator rows must match in every cell.
  std::optional<ImageFault> parseBoxLine(ImageMenu& menu, int row) {
    const auto width = static_cast<size_t>(menu.boxWidth);
    if (!has(pos_, width)) return endsAt("the box lines of a menu");
    const BoxLineKind kind = row == 0                    ? BoxLineKind::TopBorder
                             : row == 2                  ? BoxLineKind::Separator
                             : row == menu.boxHeight - 1 ? BoxLineKind::BottomBorder
                                                         : BoxLineKind::Text;
    BoxLine frame;
    buildBoxLine(frame, menu.boxWidth - 4, nullptr, kind);
    std::string line(reinterpret_cast<const char*>(b_.data() + pos_), width);
    for (size_t col = 0; col < width; ++col) {
      const bool textCell = kind == BoxLineKind::Text && col > 0 && col + 1 < width;
      if (!textCell && line[col] != frame.text[col])
        return ImageFault{pos_ + col,
                          "line " + std::to_string(row + 1) + " of the box is not framed"};
    }
    menu.lines.push_back(line);
    pos_ += width;
    return std::nullopt;
  }

  // Reads one record: marker, key block offset, optional mouse-state offset, optional follow
  // offset, FFFF, optional mouse-state block, key block.
  std::optional<ImageFault> parseOption(ImageOption& option) {
    option.offset = pos_;
    if (!has(pos_, 1)) return endsAt("an option record");
    if (b_[pos_] != kOptionMarker) return ImageFault{pos_, "an option record (04) is expected"};
    std::vector<uint16_t> words;
    size_t at = pos_ + 1;
    for (;; at += 2) {
      if (!has(at, 2)) return endsAt("an option record");
      // The first word is the key block offset, which is required, so FFFF counts as the end only
      // after one word has been read.
      if (word(at) == kEndOfList && !words.empty()) break;
      if (words.size() == 3) return ImageFault{at, "the option record does not end with FFFF"};
      words.push_back(word(at));
    }
    at += 2;
    const size_t keys = words[0];
    // The distance to the key block tells which parts are present. The bare record takes 5 bytes
    // (marker, key offset, FFFF), a follow action adds 2, and an own mouse state adds 21 (its
    // offset and a 19-byte block), giving 5, 7, 26 or 28. If keys is the smaller, the subtraction
    // wraps and the test below refuses it.
    const size_t span = keys - option.offset;
    const bool own = span == 26 || span == 28;
    const bool follow = span == 7 || span == 28;
    // Two words may mean a follow action or a mouse state, and only the distance separates them;
    // the count must then agree with it.
    const size_t expectedWords = 1 + (own ? 1 : 0) + (follow ? 1 : 0);
    if (keys < option.offset || (span != 5 && !own && !follow) || words.size() != expectedWords)
      return ImageFault{option.offset + 1, "key block offset " + std::to_string(keys) +
                                               " does not fit the option record"};
    if (follow) {
      option.follow = words.back();
      // The follow word is the last one: at offset + 5 when a mouse-state offset precedes it,
      // otherwise at offset + 3.
      option.followAt = option.offset + 1 + 2 * (words.size() - 1);
    }
    if (own) {
      // The block stands directly before the key block. For an option at 100 with only its own
      // state, keys is 126 and the block is at 107.
      if (words[1] != keys - kMouseStateBlockSize)
        return ImageFault{option.offset + 3,
                          "the mouse-state offset is not the key block's minus 19"};
      if (auto f = parseMouseState(option, at)) return f;
      at += kMouseStateBlockSize;
    }
    // After the checks above this equals the key block offset stored in the record.
    pos_ = at;
    return parseImageKeyBlock(option.keys, "the option's key block (08)");
  }

  // Marker at byte 0, seven slot words from byte 1, sensitivities at 15 and 17: 19 bytes in all.
  std::optional<ImageFault> parseMouseState(ImageOption& option, size_t at) {
    if (!has(at, kMouseStateBlockSize)) return endsAt("a mouse-state block");
    if (b_[at] != kMouseStateMarker) return ImageFault{at, "a mouse-state block (06) is expected"};
    ImageMouseState block;
    block.offset = at;
    for (int slot = 0; slot < kSlotCount; ++slot)
      block.targets[slot] = word(at + 1 + 2 * static_cast<size_t>(slot));
    block.xSensitivity = word(at + 15);
    block.ySensitivity = word(at + 17);
    option.mouseState = block;
    return std::nullopt;
  }

  // Serves options and macros alike; `expected` only words the fault. A nonzero byte is the key
  // itself, and a zero byte makes the next one a negative key: 41 00 3B gives 65 and -59.
  std::optional<ImageFault> parseImageKeyBlock(ImageKeyBlock& block, const char* expected) {
    block.offset = pos_;
    if (!has(pos_, 1)) return endsAt("an option record");
    if (b_[pos_] != kKeyBlockMarker)
      return ImageFault{pos_, std::string(expected) + " is expected"};
    for (size_t at = pos_ + 1;; ++at) {
      if (!has(at, 1)) return endsAt("a key block");
      if (b_[at] == kKeyBlockEnd) {
        pos_ = at + 1;
        return std::nullopt;
      }
      if (b_[at] != 0) {
        block.keys.push_back(b_[at]);
        continue;
      }
      // The byte after a zero is taken as it is, without the end-marker test, so a scan code equal
      // to the marker does not cut the block short.
      if (!has(++at, 1)) return endsAt("a key block");
      block.keys.push_back(static_cast<int16_t>(-b_[at]));
    }
  }

  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

// `offset` is the byte position of the first slot, used to place the fault: 0 for the header, one
// past the marker for a mouse-state block.
std::optional<ImageFault> checkSlots(const ImageContents& image, const uint16_t* slots,
                                     size_t offset, bool noChange) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const bool macroOnly = slot >= Up_Active;
    const ImageTarget t = image.target(slots[slot], noChange);
    if (t.kind == ImageTarget::Nothing || (macroOnly && t.kind == ImageTarget::Menu))
      return ImageFault{offset + 2 * static_cast<size_t>(slot),
                        std::string(kSlotNames[slot]) + " names " + std::to_string(slots[slot]) +
                            (macroOnly ? ", which is no macro" : ", which is no menu or macro")};
  }
  return std::nullopt;
}

std::optional<ImageFault> checkOption(const ImageContents& image, const ImageOption& option) {
  if (option.follow) {
    const ImageTarget t = image.target(*option.follow, false);
    // Zero is refused here though slots allow it, because an option without a follow action has no
    // such word at all.
    if (t.kind != ImageTarget::Menu && t.kind != ImageTarget::Macro)
      return ImageFault{option.followAt, "the follow action names " +
                                             std::to_string(*option.follow) +
                                             ", which is no menu or macro"};
  }
  if (option.mouseState)
    return checkSlots(image, option.mouseState->targets, option.mouseState->offset + 1, true);
  return std::nullopt;
}

// Every reference names a block of its kind; the first that does not is the fault.
std::optional<ImageFault> checkReferences(const ImageContents& image) {
  if (auto f = checkSlots(image, image.header, 0, false)) return f;
  for (const ImageMenu& menu : image.menus)
    for (const ImageOption& option : menu.options)
      if (auto f = checkOption(image, option)) return f;
  return std::nullopt;
}

// The block that starts at `offset`; blocks stand in the order of their offsets.
template <class Block>
std::optional<size_t> indexAt(const std::vector<Block>& blocks, size_t offset) {
  // The search finds the first block at or after the offset, so equality must still be tested:
  // with blocks at 18 and 90, offset 50 lands on 90 and names nothing.
  const auto it = std::lower_bound(blocks.begin(), blocks.end(), offset,
                                   [](const Block& b, size_t at) { return b.offset < at; });
  if (it == blocks.end() || it->offset != offset) return std::nullopt;
  return static_cast<size_t>(it - blocks.begin());
}

}  // namespace

// Only menus and macros are looked up, so the offset of an option record or of a byte inside a
// block gives Nothing. Zero lies in the header, where no block can start.
ImageTarget ImageContents::target(uint16_t offset, bool noChange) const {
  if (offset == 0) return {ImageTarget::None, 0};
  if (offset == kNoChangeOffset && noChange) return {ImageTarget::NoChange, 0};
  if (const auto i = indexAt(menus, offset)) return {ImageTarget::Menu, *i};
  if (const auto i = indexAt(macros, offset)) return {ImageTarget::Macro, *i};
  return {ImageTarget::Nothing, 0};
}

// `image` should come in empty, since parsing appends to its menus and macros without clearing
// them.
std::optional<ImageFault> readImage(std::span<const uint8_t> bytes, ImageContents& image) {
  if (auto f = Parser(bytes).parse(image)) return f;
  return checkReferences(image);
}

}  // namespace mme
