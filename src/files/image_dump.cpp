/*
 * Turns a menu image into a readable listing, or names the offset where it first fails to hold
 * together. Parser walks the bytes once from front to back, moving pos_ past each block, and fills
 * an Image; a Fault ends the walk. Only when the whole image has been read does listImage write
 * the text, because a reference may name a menu or macro that stands further on. Targets maps
 * block offsets to names for that, and a reference to anything else is a Fault too. dumpImage
 * joins both steps and words the error.
 */
#include "files/image_dump.h"

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "files/menu_image.h"
#include "macros/key_names.h"
#include "pc/cp437.h"
#include "shell/document.h"

namespace mme {

namespace {

constexpr const char* kSlotNames[kSlotCount] = {"Lt_Btn",    "Mid_Btn",   "Rt_Btn",   "Up_Active",
                                                "Dn_Active", "Lt_Active", "Rt_Active"};

struct KeyBlock {
  size_t offset = 0;
  std::vector<int16_t> keys;
};

struct MouseStateBlock {
  size_t offset = 0;
  uint16_t targets[kSlotCount] = {};
  uint16_t xSensitivity = 0;
  uint16_t ySensitivity = 0;
};

struct OptionRecord {
  size_t offset = 0;
  std::string title;
  std::optional<uint16_t> follow;
  // Offset of the follow word itself, so that a fault found while listing can point at it.
  size_t followAt = 0;
  std::optional<MouseStateBlock> mouseState;
  KeyBlock keys;
};

struct MenuBlock {
  size_t offset = 0;
  int x = 0, y = 0, boxWidth = 0, boxHeight = 0, attribute = 0;
  std::vector<std::string> lines;  // as code page 437 bytes
  std::string title;
  std::vector<OptionRecord> options;
};

struct Image {
  uint16_t header[9] = {};
  std::vector<MenuBlock> menus;
  std::vector<KeyBlock> macros;
};

// Where parsing stopped, and why.
struct Fault {
  size_t offset;
  std::string what;
};

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class Parser {
 public:
  // Keeps a view only, so the bytes must outlive the parser.
  explicit Parser(std::span<const uint8_t> b) : b_(b) {}

  std::optional<Fault> parse(Image& image) {
    if (b_.size() < kImageHeaderSize) return Fault{b_.size(), "the image ends inside its header"};
    for (int i = 0; i < 9; ++i) image.header[i] = word(static_cast<size_t>(2 * i));
    pos_ = kImageHeaderSize;
    // Menus come first. The first byte that is no menu marker starts the macros, so a menu after a
    // macro is refused as a missing key block.
    while (pos_ < b_.size() && b_[pos_] == kMenuMarker) {
      image.menus.emplace_back();
      if (auto f = parseMenu(image.menus.back())) return f;
    }
    while (pos_ < b_.size()) {
      image.macros.emplace_back();
      if (auto f = parseKeyBlock(image.macros.back(), "a menu block (02) or a key block (08)"))
        return f;
    }
    return std::nullopt;
  }

 private:
  // Low byte first: 34 12 reads as 0x1234. There is no bounds check here, so the caller must know
  // that both bytes exist.
  uint16_t word(size_t at) const { return static_cast<uint16_t>(b_[at] | b_[at + 1] << 8); }
  bool has(size_t at, size_t count) const { return at + count <= b_.size(); }
  Fault endsAt(const char* inside) const {
    return {b_.size(), std::string("the image ends inside ") + inside};
  }

  std::optional<Fault> parseMenu(MenuBlock& menu) {
    menu.offset = pos_;
    if (!has(pos_, 6)) return endsAt("a menu block");
    menu.x = b_[pos_ + 1];
    menu.y = b_[pos_ + 2];
    menu.boxWidth = b_[pos_ + 3];
    menu.boxHeight = b_[pos_ + 4];
    menu.attribute = b_[pos_ + 5];
    // These limits come before any use of the sizes: from 4 by 4 up, the title's row exists and
    // the widths computed below cannot go negative.
    if (menu.boxWidth < 4 || menu.boxWidth > kMaxBoxLine)
      return Fault{pos_ + 3, "box width " + std::to_string(menu.boxWidth) + " outside 4-29"};
    if (menu.boxHeight < 4 || menu.boxHeight > kMaxOptions + 4)
      return Fault{pos_ + 4, "box height " + std::to_string(menu.boxHeight) + " outside 4-24"};
    pos_ += 6;
    // Four rows hold no option: top border, title, separator and bottom border. A height of 9
    // gives 5 options, in rows 3 to 7.
    const int n = menu.boxHeight - 4;
    for (int row = 0; row < menu.boxHeight; ++row)
      if (auto f = parseBoxLine(menu, row)) return f;
    menu.title = trimmed(menu.lines[1].substr(1, static_cast<size_t>(menu.boxWidth - 2)));
    std::vector<uint16_t> listed;
    for (int i = 0; i < n; ++i, pos_ += 2) {
      if (!has(pos_, 2)) return endsAt("an option list");
      listed.push_back(word(pos_));
    }
    if (!has(pos_, 2)) return endsAt("an option list");
    if (word(pos_) != kEndOfList) return Fault{pos_, "the option list does not end with FFFF"};
    pos_ += 2;
    for (int i = 0; i < n; ++i) {
      // Records must stand back to back in list order. pos_ is where the previous one ended, so a
      // gap, an overlap or a swapped entry stops the parse here.
      if (listed[static_cast<size_t>(i)] != pos_)
        return Fault{pos_, "option " + std::to_string(i + 1) + " is listed at " +
                               std::to_string(listed[static_cast<size_t>(i)]) + " but stands here"};
      menu.options.emplace_back();
      OptionRecord& option = menu.options.back();
      option.title = trimmed(
          menu.lines[static_cast<size_t>(3 + i)].substr(1, static_cast<size_t>(menu.boxWidth - 2)));
      if (auto f = parseOption(option)) return f;
    }
    return std::nullopt;
  }

  std::optional<Fault> parseBoxLine(MenuBlock& menu, int row) {
    const auto width = static_cast<size_t>(menu.boxWidth);
    if (!has(pos_, width)) return endsAt("the box lines of a menu");
    const BoxLineKind kind = row == 0                    ? BoxLineKind::TopBorder
                             : row == 2                  ? BoxLineKind::Separator
                             : row == menu.boxHeight - 1 ? BoxLineKind::BottomBorder
                                                         : BoxLineKind::Text;
    BoxLine frame;
    // The box width includes an edge and a margin cell on each side, while the builder takes the
    // content width: a box 14 wide has 10 content cells.
    buildBoxLine(frame, menu.boxWidth - 4, nullptr, kind);
    std::string line(reinterpret_cast<const char*>(b_.data() + pos_), width);
    for (size_t col = 0; col < width; ++col) {
      // A text line is compared only in its first and last cell; borders and the separator must
      // match in every cell.
      const bool textCell = kind == BoxLineKind::Text && col > 0 && col + 1 < width;
      if (!textCell && line[col] != frame.text[col])
        return Fault{pos_ + col, "line " + std::to_string(row + 1) + " of the box is not framed"};
    }
    menu.lines.push_back(line);
    pos_ += width;
    return std::nullopt;
  }

  // Tells four record shapes apart by the distance from the record's start to its key block, since
  // the second of two words may be either a follow action or a mouse-state offset. Distance 5 is
  // the marker, the key offset and FFFF; 7 adds a follow word; 26 adds a mouse-state offset and
  // its 19-byte block instead; 28 has both.
  std::optional<Fault> parseOption(OptionRecord& option) {
    option.offset = pos_;
    if (!has(pos_, 1)) return endsAt("an option record");
    if (b_[pos_] != kOptionMarker) return Fault{pos_, "an option record (04) is expected"};
    std::vector<uint16_t> words;
    size_t at = pos_ + 1;
    for (;; at += 2) {
      if (!has(at, 2)) return endsAt("an option record");
      // The first word is always taken as the key offset, even if it is FFFF, so words[0] exists
      // below.
      if (word(at) == kEndOfList && !words.empty()) break;
      if (words.size() == 3) return Fault{at, "the option record does not end with FFFF"};
      words.push_back(word(at));
    }
    at += 2;
    const size_t keys = words[0];
    // Wraps to a huge number when the key offset lies before the record; the keys < option.offset
    // test below refuses that case.
    const size_t span = keys - option.offset;
    const bool own = span == 26 || span == 28;
    const bool follow = span == 7 || span == 28;
    const size_t expectedWords = 1 + (own ? 1 : 0) + (follow ? 1 : 0);
    if (keys < option.offset || (span != 5 && !own && !follow) || words.size() != expectedWords)
      return Fault{option.offset + 1,
                   "key block offset " + std::to_string(keys) + " does not fit the option record"};
    if (follow) {
      // The follow word is the last one, behind the mouse-state offset if there is one: with three
      // words it stands 5 bytes into the record.
      option.follow = words.back();
      option.followAt = option.offset + 1 + 2 * (words.size() - 1);
    }
    if (own) {
      if (words[1] != keys - kMouseStateBlockSize)
        return Fault{option.offset + 3, "the mouse-state offset is not the key block's minus 19"};
      if (auto f = parseMouseState(option, at)) return f;
      at += kMouseStateBlockSize;
    }
    // The word count has been matched to the distance, so `at` now equals `keys` and the key block
    // is read exactly where the record places it.
    pos_ = at;
    return parseKeyBlock(option.keys, "the option's key block (08)");
  }

  std::optional<Fault> parseMouseState(OptionRecord& option, size_t at) {
    if (!has(at, kMouseStateBlockSize)) return endsAt("a mouse-state block");
    if (b_[at] != kMouseStateMarker) return Fault{at, "a mouse-state block (06) is expected"};
    MouseStateBlock block;
    block.offset = at;
    for (int slot = 0; slot < kSlotCount; ++slot)
      block.targets[slot] = word(at + 1 + 2 * static_cast<size_t>(slot));
    // One marker byte and seven two-byte targets come first, which puts the sensitivities at 15
    // and 17.
    block.xSensitivity = word(at + 15);
    block.ySensitivity = word(at + 17);
    option.mouseState = block;
    return std::nullopt;
  }

  std::optional<Fault> parseKeyBlock(KeyBlock& block, const char* expected) {
    block.offset = pos_;
    if (!has(pos_, 1)) return endsAt("an option record");
    if (b_[pos_] != kKeyBlockMarker) return Fault{pos_, std::string(expected) + " is expected"};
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
      // A zero byte announces a code in the next byte, stored negated: 00 3B becomes -59. That
      // next byte is taken whatever its value, so one equal to the end marker does not end the
      // block.
      if (!has(++at, 1)) return endsAt("a key block");
      block.keys.push_back(static_cast<int16_t>(-b_[at]));
    }
  }

  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

std::string utf8(const std::string& cp437) {
  return pc::cp437ToUtf8(cp437);
}

// What every offset that a reference may name stands for.
class Targets {
 public:
  // Only the starts of menus and macros are entered, so a reference to an option record or into
  // the middle of a block finds nothing.
  explicit Targets(const Image& image) {
    for (size_t i = 0; i < image.menus.size(); ++i)
      names_[image.menus[i].offset] = {
          "menu " + std::to_string(i + 1) + " \"" + utf8(image.menus[i].title) + "\"", false};
    for (size_t i = 0; i < image.macros.size(); ++i)
      names_[image.macros[i].offset] = {"macro " + std::to_string(i + 1), true};
  }

  // The text of a reference, or nothing when it names no menu or macro.
  std::optional<std::string> describe(uint16_t offset, bool macroOnly, bool noChange) const {
    // Zero is the empty reference. It cannot hide a real block, because blocks start after the
    // header.
    if (offset == 0) return "none";
    // Accepted only in an option's own mouse state; elsewhere the value is looked up like any
    // other offset.
    if (offset == kNoChangeOffset && noChange) return "no change";
    const auto it = names_.find(offset);
    if (it == names_.end() || (macroOnly && !it->second.isMacro)) return std::nullopt;
    return std::to_string(offset) + " -> " + it->second.name;
  }

 private:
  struct Name {
    std::string name;
    bool isMacro;
  };
  std::map<size_t, Name> names_;
};

// Lists one set of slots, from the header or a mouse-state block. `offset` is where the first slot
// is stored, so a fault in the slot with index 3 points 6 bytes further. From Up_Active on, a slot
// may name a macro only.
std::optional<Fault> listSlots(std::string& out, const Targets& targets, const uint16_t* slots,
                               size_t offset, bool noChange, const char* indent) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto text = targets.describe(slots[slot], slot >= Up_Active, noChange);
    if (!text)
      return Fault{offset + 2 * static_cast<size_t>(slot),
                   std::string(kSlotNames[slot]) + " names " + std::to_string(slots[slot]) +
                       (slot >= Up_Active ? ", which is no macro" : ", which is no menu or macro")};
    out += indent + std::string(kSlotNames[slot]) +
           std::string(11 - std::strlen(kSlotNames[slot]), ' ') + *text + "\n";
  }
  return std::nullopt;
}

std::string sensitivities(uint16_t x, uint16_t y) {
  return "X sensitivity " + std::to_string(x) + ", Y sensitivity " + std::to_string(y) + "\n";
}

std::optional<Fault> listOption(std::string& out, const Targets& targets,
                                const OptionRecord& option, size_t number) {
  out += "  option " + std::to_string(number) + " \"" + utf8(option.title) + "\" at " +
         std::to_string(option.offset) + "\n";
  out += "    keys at " + std::to_string(option.keys.offset) + ": " +
         keyListText(option.keys.keys) + "\n";
  if (option.follow) {
    const auto text = targets.describe(*option.follow, false, false);
    // describe reads 0 as "none", but a record without a follow action leaves the word out, so a
    // stored 0 is refused here.
    if (!text || *option.follow == 0)
      return Fault{option.followAt, "the follow action names " + std::to_string(*option.follow) +
                                        ", which is no menu or macro"};
    out += "    follow " + *text + "\n";
  } else {
    out += "    follow none\n";
  }
  if (!option.mouseState) {
    out += "    own mouse state none\n";
    return std::nullopt;
  }
  const MouseStateBlock& ms = *option.mouseState;
  out += "    own mouse state at " + std::to_string(ms.offset) + "\n";
  if (auto f = listSlots(out, targets, ms.targets, ms.offset + 1, true, "      ")) return f;
  out += "      " + sensitivities(ms.xSensitivity, ms.ySensitivity);
  return std::nullopt;
}

std::optional<Fault> listImage(std::string& out, const Image& image, size_t size) {
  const Targets targets(image);
  out += "image of " + std::to_string(size) + " bytes\n";
  out += "header\n";
  if (auto f = listSlots(out, targets, image.header, 0, false, "  ")) return f;
  out += "  " + sensitivities(image.header[7], image.header[8]);
  for (size_t i = 0; i < image.menus.size(); ++i) {
    const MenuBlock& m = image.menus[i];
    out += "menu " + std::to_string(i + 1) + " \"" + utf8(m.title) + "\" at " +
           std::to_string(m.offset) + ": x " + std::to_string(m.x) + ", y " + std::to_string(m.y) +
           ", box " + std::to_string(m.boxWidth) + " x " + std::to_string(m.boxHeight) +
           ", attribute " + std::to_string(m.attribute) + ", " + std::to_string(m.options.size()) +
           " options\n";
    for (const std::string& line : m.lines) out += "  " + utf8(line) + "\n";
    for (size_t k = 0; k < m.options.size(); ++k)
      if (auto f = listOption(out, targets, m.options[k], k + 1)) return f;
  }
  for (size_t i = 0; i < image.macros.size(); ++i)
    out += "macro " + std::to_string(i + 1) + " at " + std::to_string(image.macros[i].offset) +
           ": " + keyListText(image.macros[i].keys) + "\n";
  return std::nullopt;
}

}  // namespace

// Writes one-character keys in quotes, other named keys by name and the rest as numbers: an
// unnamed -200 becomes <-200>. An empty list reads "none".
std::string keyListText(std::span<const int16_t> keys) {
  std::string text;
  for (const int16_t k : keys) {
    if (!text.empty()) text += ' ';
    if (isOneCharacterKey(k)) {
      text += '\'';
      text += static_cast<char>(k);
      text += '\'';
    } else if (const char* name = keyName(k)) {
      text += pc::cp437ToUtf8(name);
    } else {
      text += '<';
      text += std::to_string(k);
      text += '>';
    }
  }
  return text.empty() ? "none" : text;
}

// The listing is appended to. A parse fault leaves it untouched, but a bad reference is found
// while writing and leaves the lines before it, so use the text only when this returns true.
bool dumpImage(std::span<const uint8_t> image, std::string& listing, std::string& error) {
  Image parsed;
  std::optional<Fault> fault = Parser(image).parse(parsed);
  if (!fault) fault = listImage(listing, parsed, image.size());
  if (!fault) return true;
  error = "offset " + std::to_string(fault->offset) + ": " + fault->what;
  return false;
}

}  // namespace mme
