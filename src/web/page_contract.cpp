/*
 * Builds one JSON object by joining raw string pieces with numbers taken from the program's own
 * enums and constants, so a renumbering there reaches the page by itself. Small helpers write enum
 * values as decimal text, and every string value passes through jsonString. Nothing is kept
 * between calls.
 */
#include "web/page_contract.h"

#include "pc/disk.h"
#include "pc/key_codes.h"
#include "pc/mouse.h"
#include "web/dos_spelling.h"
#include "web/page.h"

namespace web {

namespace {

std::string number(PageEvent::Kind kind) {
  return std::to_string(static_cast<int>(kind));
}

std::string number(pc::Button button) {
  return std::to_string(static_cast<int>(button));
}

// The characters a DOS name may hold from 0x80 on, as the page sees them: code page 437's.
std::string highCharacters() {
  std::string bytes;
  // The counter is an int because one byte could never reach 0x100, and the loop would not end.
  for (int c = 0x80; c < 0x100; ++c) bytes += static_cast<char>(c);
  return hostNameFromDosName(bytes);
}

std::string deviceNames() {
  std::string list = "[";
  for (const char* name : pc::kDosDeviceNames) {
    // Only the bracket is there before the first name, so the commas fall between names.
    if (list.size() > 1) list += ',';
    list += jsonString(name);
  }
  list += ']';
  return list;
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Only the quote and the backslash are escaped. UTF-8 passes through whole, since the bytes of
    // its longer characters are all 0x80 or above and match neither.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string pageContract(uint32_t largestFile) {
  using Kind = PageEvent::Kind;
  return R"({"kinds":{"key":)" + number(Kind::Key) + R"(,"text":)" + number(Kind::Text) +
         R"(,"move":)" + number(Kind::Move) + R"(,"press":)" + number(Kind::Press) +
         R"(,"release":)" + number(Kind::Release) + R"(,"blur":)" + number(Kind::Blur) +
         R"(},"buttons":{"left":)" + number(pc::Button::Left) + R"(,"right":)" +
         number(pc::Button::Right) + R"(,"middle":)" + number(pc::Button::Middle) +
         R"(},"modifiers":{"shift":)" + std::to_string(pc::kShift) + R"(,"alt":)" +
         std::to_string(pc::kAlt) + R"(,"ctrl":)" + std::to_string(pc::kCtrl) +
         R"(},"dosName":{"base":)" + std::to_string(pc::kDosBaseLength) + R"(,"extension":)" +
         std::to_string(pc::kDosExtensionLength) + R"(,"punctuation":)" +
         jsonString(pc::kDosNamePunctuation) + R"(,"high":)" + jsonString(highCharacters()) +
         R"(,"devices":)" + deviceNames() + R"(},"largestFile":)" + std::to_string(largestFile) +
         "}";
}

}  // namespace web
