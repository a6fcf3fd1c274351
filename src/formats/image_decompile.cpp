#include "formats/image_decompile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "formats/target_kinds.h"
#include "model/document.h"

namespace mme {

namespace {

constexpr const char* kReservedTitles[kReservedMacros] = {"Up", "Down", "Left", "Right"};
// The document holds sensitivities as int16_t, so a larger word from the image would turn
// negative.
constexpr uint16_t kMaxSensitivity = 32767;

// Drops the messages, since compileText reports a failed read by returning no bytes.
struct QuietReporter final : FormatReporter {
  void fail(const char*) override {}
};

// The key codes a text file keeps, each with the offset of its bytes in the image.
std::optional<ImageFault> setKeys(KeySequence& seq, const ImageKeyBlock& block) {
  // The keys start one byte after the block's offset; a negative code fills two bytes, a positive
  // one fills one. In a block at 100 with keys 65 and -60, a bad third key is reported at 104.
  size_t at = block.offset + 1;
  for (const int16_t k : block.keys) {
    // Refuses 0, -1, anything above 127 and anything below -255.
    if (!((k >= 1 && k <= 127) || (k >= -255 && k <= -2)))
      return ImageFault{at, "key code " + std::to_string(k) + " is none the editor keeps"};
    at += k < 0 ? 2 : 1;
  }
  seq.clear();
  if (block.keys.empty()) return std::nullopt;
  if (block.keys.size() > static_cast<size_t>(kMaxFileKeyCount))
    return ImageFault{block.offset, "a key block of more than 32759 keys"};
  // Rounds up to a multiple of 24 with room for at least one more key: 30 keys reserve 48, and so
  // do 24. The largest count, 32759, reserves 32760, which still fits an int16_t.
  seq.reserve(static_cast<int>(block.keys.size()) / 24 * 24 + 24);
  std::copy(block.keys.begin(), block.keys.end(), seq.keys.get());
  seq.keyCount = static_cast<int16_t>(block.keys.size());
  return std::nullopt;
}

// The text lines of a menu (title first, then its options), each given its title; one of
// them as wide as the box when no shorter title fills it.
std::optional<ImageFault> boxTitles(const ImageMenu& menu, std::vector<std::string>& titles) {
  // A border and a blank on each side take four columns of the box.
  const int width = menu.boxWidth - 4;
  const size_t lineCount = menu.options.size() + 1;
  titles.clear();
  size_t widest = 0;
  for (size_t i = 0; i < lineCount; ++i) {
    // The title is on row 1 and the first option on row 3, so row 2 is passed over.
    const size_t row = i == 0 ? 1 : i + 2;
    const auto title = titleFromBoxLine(menu.lines[row], width, false);
    if (!title)
      return ImageFault{menu.offset + 6 + row * static_cast<size_t>(menu.boxWidth),
                        "line " + std::to_string(row + 1) + " of the box is no centred title"};
    titles.push_back(*title);
    if (titles[i].size() > titles[widest].size()) widest = i;
  }
  // When every title came out shorter than the box, the first of the longest is read again at full
  // width, blanks included, to account for the box's width. The line passed the same shape checks
  // above, so this second reading always yields a title.
  if (static_cast<int>(titles[widest].size()) < width) {
    const size_t row = widest == 0 ? 1 : widest + 2;
    titles[widest] = *titleFromBoxLine(menu.lines[row], width, true);
  }
  return std::nullopt;
}

// Fills the document in an order its targets depend on: macros, then empty menus, then the menus'
// contents and the global state. The two vectors keep the image's order, because target() looks
// records up by image index; the records themselves belong to the document.
class Decompiler {
 public:
  Decompiler(const ImageContents& image, MenuData& doc) : image_(image), doc_(doc) {}

  std::optional<ImageFault> build(size_t imageSize) {
    if (image_.macros.size() < static_cast<size_t>(kReservedMacros))
      return ImageFault{imageSize, "the image holds " + std::to_string(image_.macros.size()) +
                                       " macros; the editor always writes the four reserved"};
    freeDocumentRecords(doc_);
    doc_.macros.first = doc_.macros.last = new Macro{};
    for (size_t i = 0; i < image_.macros.size(); ++i) {
      // The image holds no macro titles, so they are made up from the position: the fifth macro
      // becomes "Macro 5".
      const std::string title =
          i < kReservedMacros ? kReservedTitles[i] : "Macro " + std::to_string(i + 1);
      // The keys go into the record that is last before appendMacro runs, so these two steps
      // cannot change places.
      if (auto f = setKeys(doc_.macros.last->seq, image_.macros[i])) return f;
      macros_.push_back(appendMacro(doc_, title.c_str()));
    }
    doc_.menus.first = doc_.menus.last = new PopupMenu{};
    // All menus are appended before any is filled, because an option may lead to a menu that comes
    // later in the image.
    for (const ImageMenu& m : image_.menus) {
      PopupMenu* menu = appendMenu(doc_);
      menu->x = static_cast<int16_t>(m.x);
      menu->y = static_cast<int16_t>(m.y);
      menu->attribute = static_cast<int16_t>(m.attribute);
      menus_.push_back(menu);
    }
    for (size_t i = 0; i < image_.menus.size(); ++i)
      if (auto f = menu(image_.menus[i], *menus_[i])) return f;
    return globalState();
  }

 private:
  Target target(uint16_t offset, bool noChange) const {
    const ImageTarget t = image_.target(offset, noChange);
    switch (t.kind) {
      case ImageTarget::NoChange:
        return Target::noChange();
      case ImageTarget::Menu:
        return menus_[t.index];
      case ImageTarget::Macro:
        return macros_[t.index];
      case ImageTarget::None:
      case ImageTarget::Nothing:
        break;
    }
    // An offset that leads to no menu or macro becomes an empty target.
    return Target();
  }

  // The slots and sensitivities of a mouse state written at `at` (the first slot's word).
  std::optional<ImageFault> mouseState(MouseState& state, const uint16_t* slots, uint16_t x,
                                       uint16_t y, size_t at, bool noChange) const {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      state.targets[slot] = target(slots[slot], noChange);
      if (slot < Up_Active) state.kinds[slot] = kindOf(state.targets[slot]);
    }
    // The seven slot words take 14 bytes, so X lies at +14 and Y at +16; in the header these are
    // words 7 and 8.
    if (x > kMaxSensitivity) return ImageFault{at + 14, "X sensitivity above 32767"};
    if (y > kMaxSensitivity) return ImageFault{at + 16, "Y sensitivity above 32767"};
    state.xSensitivity = static_cast<int16_t>(x);
    state.ySensitivity = static_cast<int16_t>(y);
    return std::nullopt;
  }

  std::optional<ImageFault> globalState() {
    const uint16_t* h = image_.header;
    return mouseState(doc_.globalMouseState, h, h[7], h[8], 0, false);
  }

  std::optional<ImageFault> menu(const ImageMenu& source, PopupMenu& menu) {
    std::vector<std::string> titles;
    if (auto f = boxTitles(source, titles)) return f;
    setTitle(menu.title, titles[0].c_str());
    for (size_t i = 0; i < source.options.size(); ++i)
      if (auto f = fillOption(source.options[i], *appendOption(menu, titles[i + 1].c_str())))
        return f;
    return std::nullopt;
  }

  std::optional<ImageFault> fillOption(const ImageOption& source, MenuOption& option) const {
    if (auto f = setKeys(option.seq, source.keys)) return f;
    if (source.follow) {
      option.followTarget = target(*source.follow, false);
      option.followKind = kindOf(option.followTarget);
    }
    if (!source.mouseState) return std::nullopt;
    const ImageMouseState& s = *source.mouseState;
    // Set only when the image has a mouse state for this option; its slots, unlike the global
    // ones, may also say "no change".
    option.ownMouseState = 1;
    return mouseState(option.mouseState, s.targets, s.xSensitivity, s.ySensitivity, s.offset + 1,
                      true);
  }

  const ImageContents& image_;
  MenuData& doc_;
  std::vector<Macro*> macros_;
  std::vector<PopupMenu*> menus_;
};

// The image that Save writes for a text file, as mmetool compile makes it.
std::vector<uint8_t> compileText(const std::string& text) {
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  QuietReporter reporter;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Text that cannot be read gives an empty result, which the caller's comparison then reports as
  // a difference at offset 0.
  if (readMenuText(doc, std::span(bytes, text.size()), reporter) != 0) return {};
  layoutImage(doc);
  MemorySink sink;
  uint8_t tooLarge = 0xFF;
  writeImage(doc, sink, reporter, tooLarge);
  return sink.data;
}

}  // namespace

// Finds the shortest title that, centred in `width` cells, would put the visible characters where
// they stand; with fullWidth, all the cells are the title.
std::optional<std::string> titleFromBoxLine(const std::string& line, int width, bool fullWidth) {
  const auto w = static_cast<size_t>(width);
  if (width < 0 || line.size() != w + 4 || line[1] != ' ' || line[w + 2] != ' ')
    return std::nullopt;
  const std::string cells = line.substr(2, w);  // where a title of any length may stand
  const size_t first = cells.find_first_not_of(' ');
  // A blank line shows no length, so it is taken as an empty title, or as `width` blanks when the
  // full width is wanted.
  if (first == std::string::npos) return std::string(fullWidth ? w : 0, ' ');
  const size_t text = cells.find_last_not_of(' ') + 1 - first;
  // With 5 cells "  ab ", length 2 would start at cell 1 and end before the b; length 3 also
  // starts at 1 and fits, giving " ab". The full width starts at 0 and always fits, so the search
  // ends with a title.
  for (size_t length = fullWidth ? w : text; length <= w; ++length) {
    // A title of `length` characters starts (w - length) / 2 cells in.
    const size_t start = (w - length) / 2;
    if (start > first || first - start + text > length) continue;
    const size_t lead = first - start;
    return std::string(lead, ' ') + cells.substr(first, text) +
           std::string(length - lead - text, ' ');
  }
  return std::nullopt;
}

std::optional<ImageFault> decompileImage(std::span<const uint8_t> image, std::string& menuText) {
  ImageContents contents;
  if (auto f = readImage(image, contents)) return f;
  MenuData doc;
  EditorState state;
  initDocument(doc, state);
  if (auto f = Decompiler(contents, doc).build(image.size())) return f;
  // Laid out before the text is taken, the same order saveMenuData uses.
  layoutImage(doc);
  std::string text = menuTextBytes(doc);
  const std::vector<uint8_t> again = compileText(text);
  // Both ends are given, so a result that is merely shorter or longer also counts as different; if
  // it only runs on past the image, the fault's offset is the image's size.
  const auto [mine, theirs] = std::mismatch(image.begin(), image.end(), again.begin(), again.end());
  if (mine != image.end() || theirs != again.end())
    return ImageFault{static_cast<size_t>(mine - image.begin()),
                      "the editor does not write this: compiled again, the image differs here"};
  // Assigned only here, so after a fault the caller's string is unchanged.
  menuText = std::move(text);
  return std::nullopt;
}

}  // namespace mme
