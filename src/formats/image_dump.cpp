/*
 * Turns a compiled image into a text listing. dumpImage has readImage parse and check the bytes,
 * and only a well-formed result reaches listImage, which walks the header, the menus with their
 * options, and then the macros. Each reference is resolved to the block it names, so the listing
 * shows raw offsets beside menu and macro numbers. Titles, box lines and key names are held in
 * code page 437 and become UTF-8 as they enter the listing.
 */
#include "formats/image_dump.h"

#include <cstring>
#include <optional>
#include <vector>

#include "formats/image_reader.h"
#include "model/cp437.h"
#include "model/document.h"
#include "model/key_names.h"

namespace mme {

namespace {

std::string utf8(const std::string& cp437) {
  return mme::cp437ToUtf8(cp437);
}

// The text of a reference of a well-formed image.
std::string describe(const ImageContents& image, uint16_t offset, bool noChange) {
  const ImageTarget t = image.target(offset, noChange);
  switch (t.kind) {
    case ImageTarget::None:
      return "none";
    case ImageTarget::NoChange:
      return "no change";
    case ImageTarget::Menu:
      return std::to_string(offset) + " -> menu " + std::to_string(t.index + 1) + " \"" +
             utf8(image.menus[t.index].title) + "\"";
    case ImageTarget::Macro:
      return std::to_string(offset) + " -> macro " + std::to_string(t.index + 1);
    // readImage has already refused references that name no block, so a listing made through
    // dumpImage does not reach the "?" below.
    case ImageTarget::Nothing:
      break;
  }
  return "?";
}

void listSlots(std::string& out, const ImageContents& image, const uint16_t* slots, bool noChange,
               const char* indent) {
  // Each name is padded to 11 columns. A name longer than that would make the pad count negative,
  // which turns into a huge size_t.
  for (int slot = 0; slot < kSlotCount; ++slot)
    out += indent + std::string(kSlotNames[slot]) +
           std::string(11 - std::strlen(kSlotNames[slot]), ' ') +
           describe(image, slots[slot], noChange) + "\n";
}

std::string sensitivities(uint16_t x, uint16_t y) {
  return "X sensitivity " + std::to_string(x) + ", Y sensitivity " + std::to_string(y) + "\n";
}

void listOption(std::string& out, const ImageContents& image, const ImageOption& option,
                size_t number) {
  out += "  option " + std::to_string(number) + " \"" + utf8(option.title) + "\" at " +
         std::to_string(option.offset) + "\n";
  out += "    keys at " + std::to_string(option.keys.offset) + ": " +
         keyListText(option.keys.keys) + "\n";
  out += "    follow " + (option.follow ? describe(image, *option.follow, false) : "none") + "\n";
  if (!option.mouseState) {
    out += "    own mouse state none\n";
    return;
  }
  const ImageMouseState& ms = *option.mouseState;
  out += "    own mouse state at " + std::to_string(ms.offset) + "\n";
  // In an option's own state FFFF reads as "no change"; the header call passes false, so there it
  // would be looked up as an ordinary offset.
  listSlots(out, image, ms.targets, true, "      ");
  out += "      " + sensitivities(ms.xSensitivity, ms.ySensitivity);
}

std::string listImage(const ImageContents& image, size_t size) {
  std::string out = "image of " + std::to_string(size) + " bytes\n";
  out += "header\n";
  listSlots(out, image, image.header, false, "  ");
  // The seven slots fill header words 0 to 6, which leaves the sensitivities in 7 and 8.
  out += "  " + sensitivities(image.header[7], image.header[8]);
  // Numbers count from 1 here as in describe, so "menu 2" in a reference is the block headed "menu
  // 2".
  for (size_t i = 0; i < image.menus.size(); ++i) {
    const ImageMenu& m = image.menus[i];
    out += "menu " + std::to_string(i + 1) + " \"" + utf8(m.title) + "\" at " +
           std::to_string(m.offset) + ": x " + std::to_string(m.x) + ", y " + std::to_string(m.y) +
           ", box " + std::to_string(m.boxWidth) + " x " + std::to_string(m.boxHeight) +
           ", attribute " + std::to_string(m.attribute) + ", " + std::to_string(m.options.size()) +
           " options\n";
    for (const std::string& line : m.lines) out += "  " + utf8(line) + "\n";
    for (size_t k = 0; k < m.options.size(); ++k) listOption(out, image, m.options[k], k + 1);
  }
  for (size_t i = 0; i < image.macros.size(); ++i)
    out += "macro " + std::to_string(i + 1) + " at " + std::to_string(image.macros[i].offset) +
           ": " + keyListText(image.macros[i].keys) + "\n";
  return out;
}

}  // namespace

// Keys are separated by one blank. A key that is neither a single character nor named shows its
// number, so an unnamed -59 becomes <-59>.
std::string keyListCp437(std::span<const int16_t> keys) {
  std::string text;
  for (const int16_t k : keys) {
    if (!text.empty()) text += ' ';
    if (isOneCharacterKey(k)) {
      text += '\'';
      // The key goes in as one raw code page 437 byte, so conversion to UTF-8 has to wait until
      // the whole text is built.
      text += static_cast<char>(k);
      text += '\'';
    } else if (const char* name = keyName(k)) {
      text += name;
    } else {
      text += '<';
      text += std::to_string(k);
      text += '>';
    }
  }
  return text.empty() ? "none" : text;
}

std::string keyListText(std::span<const int16_t> keys) {
  return mme::cp437ToUtf8(keyListCp437(keys));
}

bool dumpImage(std::span<const uint8_t> image, std::string& listing, std::string& error) {
  ImageContents parsed;
  // On a fault `listing` keeps its old value, and on success `error` does.
  if (const auto fault = readImage(image, parsed)) {
    error = fault->text();
    return false;
  }
  listing = listImage(parsed, image.size());
  return true;
}

}  // namespace mme
