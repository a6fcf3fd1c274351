// The menu source read: statements, one a line, into the records of a document.
#include "formats/menu_source.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "formats/menu_text.h"
#include "formats/source_records.h"
#include "formats/source_resolver.h"
#include "formats/source_tokenizer.h"
#include "formats/visible_text.h"
#include "model/cp437.h"
#include "model/key_names.h"

namespace mme {

namespace source {

namespace {

constexpr int kMaxSensitivity = 32767;

bool isMovementSlot(int slot) {
  return slot >= Up_Active;
}

// Codes the menu text file carries and Load keeps.
bool isStorableKey(int64_t code) {
  return (code >= 1 && code <= 127) || (code >= -255 && code <= -2);
}

using KeyNameIndex = std::map<std::string, KeyCode>;

bool isStatementWord(const std::string& word) {
  for (const char* keyword : {"mouse", "macro", "menu", "option", "keys", "follow", "own"})
    if (word == keyword) return true;
  return false;
}

// Every key name of the recorder as the source writes it (Shift also as '+').
KeyNameIndex keyNamesByText() {
  KeyNameIndex names;
  for (int code = -255; code <= 127; ++code)
    if (const char* name = keyName(static_cast<KeyCode>(code))) {
      names[cp437ToUtf8(name)] = static_cast<KeyCode>(code);
      if (name[0] == '\x18') names[std::string(1, '+').append(name + 1)] = static_cast<KeyCode>(code);
    }
  return names;
}

class StatementReader {
 public:
  StatementReader(std::vector<Token> tokens, const KeyNameIndex& keyNames, int lineNumber)
      : tokens_(std::move(tokens)), keyNames_(keyNames), line_(lineNumber) {}

  const Token& keyword() { return next("a statement"); }

  // The statement's words, one by one.
  const Token& next(const char* expected) {
    if (at_ >= tokens_.size()) fail(endPosition(), std::string(expected) + " is expected");
    return tokens_[at_++];
  }
  bool done() const { return at_ >= tokens_.size(); }
  bool peekWord(const char* word) const {
    return at_ < tokens_.size() && !tokens_[at_].quoted && tokens_[at_].word == word;
  }
  void expectEnd() {
    if (!done()) fail(tokens_[at_].at, "the end of the line is expected");
  }

  std::string title() {
    const Token& t = next("a title in double quotes");
    if (!t.quoted) fail(t.at, "a title in double quotes is expected");
    std::string bytes;
    for (const StringChar& c : t.string) {
      const int code = c.byte ? static_cast<int>(c.ch) : unicodeToCp437(c.ch);
      const Position at{t.at.line, c.column};
      if (code < 0) fail(at, "this character is not in code page 437");
      if (code == 0) fail(at, "a title cannot hold the byte 00");
      if (code == '\t') fail(at, "a title cannot hold a TAB");
      bytes += static_cast<char>(code);
    }
    if (bytes.size() > kMaxTitle) fail(t.at, "a title holds at most 25 characters");
    return bytes;
  }

  int64_t number(const char* what, int64_t low, int64_t high) {
    const Token& t = next(what);
    int64_t value = 0;
    if (t.quoted || !parseNumber(t.word, value)) fail(t.at, std::string(what) + " is expected");
    if (value < low || value > high)
      fail(t.at, std::string(what) + " from " + std::to_string(low) + " to " +
                     std::to_string(high) + " is expected");
    return value;
  }

  // The rest of the line as keys, appended to `keys`.
  void keys(std::vector<KeyCode>& keys) {
    while (!done()) {
      const Token& t = tokens_[at_++];
      if (t.quoted) {
        for (const StringChar& c : t.string) {
          if (c.byte || c.ch < 0x20 || c.ch > 0x7E)
            fail({t.at.line, c.column},
                 "a typed key is a character from space to '~'; write other keys by name or as "
                 "<code>");
          push(keys, static_cast<KeyCode>(c.ch), t.at);
        }
      } else {
        push(keys, keyCode(t), t.at);
      }
    }
  }

  SlotSetting target(bool allowNoChange, bool macroOnly, const char* what) {
    const Token& t = next("none, nochange, menu or macro");
    SlotSetting s;
    if (!t.quoted && t.word == "none") {
      s.kind = SlotSetting::None;
    } else if (!t.quoted && t.word == "nochange" && allowNoChange) {
      s.kind = SlotSetting::NoChange;
    } else if (!t.quoted && t.word == "menu" && !macroOnly) {
      s.kind = SlotSetting::Record;
      s.ref = reference(TargetKind::Menu);
    } else if (!t.quoted && t.word == "macro") {
      s.kind = SlotSetting::Record;
      s.ref = reference(TargetKind::Macro);
    } else {
      fail(t.at, std::string(what) + " takes " +
                     (macroOnly        ? "none or macro"
                      : allowNoChange ? "none, nochange, menu or macro"
                                      : "none, menu or macro"));
    }
    return s;
  }

  int slot() {
    const Token& t = next("a slot name or sensitivity");
    for (int s = 0; s < kSlotCount; ++s)
      if (!t.quoted && t.word == kSlotNames[s]) return s;
    if (!t.quoted && t.word == "sensitivity") return kSlotCount;
    fail(t.at,
         "Lt_Btn, Mid_Btn, Rt_Btn, Up_Active, Dn_Active, Lt_Active, Rt_Active or sensitivity "
         "is expected");
  }

  const Position& lastPosition() const { return tokens_[at_ - 1].at; }

 private:
  Position endPosition() const {
    if (tokens_.empty()) return {line_, 1};
    return {line_, tokens_.back().endColumn + 1};
  }

  static bool parseNumber(const std::string& word, int64_t& value) {
    size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) ++i;
    int base = 10;
    if (word.size() > i + 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    if (i >= word.size()) return false;
    int64_t magnitude = 0;
    for (; i < word.size(); ++i) {
      const int digit = hexValue(static_cast<unsigned char>(word[i]));
      if (digit < 0 || digit >= base) return false;
      // Far outside every field, and no overflow; messages quote the word as written.
      magnitude = std::min<int64_t>(magnitude * base + digit, int64_t{1} << 40);
    }
    value = negative ? -magnitude : magnitude;
    return true;
  }

  KeyCode keyCode(const Token& t) const {
    if (t.word.size() > 2 && t.word.front() == '<' && t.word.back() == '>') {
      int64_t code = 0;
      if (!parseNumber(t.word.substr(1, t.word.size() - 2), code))
        fail(t.at, "a key code <number> is expected");
      if (!isStorableKey(code))
        fail(t.at, "key code " + t.word +
                       " cannot be kept in a menu text file (1 to 127, -2 to -255)");
      return static_cast<KeyCode>(code);
    }
    const auto it = keyNames_.find(t.word);
    if (it == keyNames_.end())
      fail(t.at, "unknown key name " + visibleText(t.word) +
                     (isStatementWord(t.word) ? " (a statement starts a line of its own)" : ""));
    return it->second;
  }

  static void push(std::vector<KeyCode>& keys, KeyCode k, Position at) {
    if (keys.size() >= static_cast<size_t>(kMaxFileKeyCount))
      fail(at, "a key sequence holds at most " + std::to_string(kMaxFileKeyCount) + " keys");
    keys.push_back(k);
  }

  Reference reference(TargetKind kind) {
    const Token& t = next(kind == TargetKind::Menu ? "a menu's title or number"
                                                   : "a macro's title or number");
    Reference ref;
    ref.at = t.at;
    ref.kind = kind;
    if (t.quoted) {
      --at_;
      ref.title = title();
      return ref;
    }
    if (!parseNumber(t.word, ref.number) || ref.number < 1)
      fail(t.at, std::string("a ") + (kind == TargetKind::Menu ? "menu's" : "macro's") +
                     " title in double quotes or its number is expected");
    ref.written = t.word;
    return ref;
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
  const KeyNameIndex& keyNames_;
  int line_;
};

// What the statements of the source build, in order.
class SourceParser {
 public:
  explicit SourceParser(SourceDocument& doc) : doc_(doc), keyNames_(keyNamesByText()) {}

  void line(std::vector<Token> tokens, int lineNumber) {
    if (tokens.empty()) return;
    StatementReader in(std::move(tokens), keyNames_, lineNumber);
    const Token& keyword = in.keyword();
    if (keyword.quoted) fail(keyword.at, "a statement is expected");
    const std::string& word = keyword.word;
    const Position at = keyword.at;
    if (word == "mouse") {
      setting(in, doc_.slots, doc_.sensitivity, false);
    } else if (word == "macro") {
      doc_.macros.push_back({in.title(), {}});
      in.keys(doc_.macros.back().keys);
      keysTarget_ = &doc_.macros.back().keys;
      option_ = nullptr;
    } else if (word == "menu") {
      menu(in);
    } else if (word == "option") {
      option(in, at);
    } else if (word == "keys") {
      if (keysTarget_ == nullptr) fail(at, "keys belong to a macro or an option; none stands above");
      in.keys(*keysTarget_);
    } else if (word == "follow") {
      follow(in, at);
    } else if (word == "own") {
      own(in, at);
    } else {
      fail(at, "unknown statement " + visibleText(word) +
                   " (mouse, macro, menu, option, keys, follow or own is expected)");
    }
    in.expectEnd();
  }

 private:
  static std::pair<int16_t, int16_t> sensitivity(StatementReader& in) {
    const auto x = static_cast<int16_t>(in.number("an X sensitivity", 0, kMaxSensitivity));
    const auto y = static_cast<int16_t>(in.number("a Y sensitivity", 0, kMaxSensitivity));
    return {x, y};
  }

  // One setting of a mouse state: a slot or the sensitivities, each given once.
  static void setting(StatementReader& in, SlotSetting (&slots)[kSlotCount],
                      std::optional<std::pair<int16_t, int16_t>>& sens, bool own) {
    const int slot = in.slot();
    const Position at = in.lastPosition();
    if (slot == kSlotCount) {
      if (sens) fail(at, "the sensitivity is already set above");
      sens = sensitivity(in);
      return;
    }
    if (slots[slot].kind != SlotSetting::Unset)
      fail(at, std::string(kSlotNames[slot]) + " is already set above");
    slots[slot] = in.target(own, isMovementSlot(slot), kSlotNames[slot]);
  }

  void menu(StatementReader& in) {
    SourceMenu menu;
    menu.title = in.title();
    bool placed = false, coloured = false;
    while (!in.done()) {
      if (in.peekWord("at") && !placed) {
        in.next("at");
        menu.x = static_cast<int16_t>(in.number("a column", 0, 79));
        menu.y = static_cast<int16_t>(in.number("a row", 0, 24));
        placed = true;
      } else if (in.peekWord("attribute") && !coloured) {
        in.next("attribute");
        menu.attribute = static_cast<int16_t>(in.number("an attribute", 0, 255));
        coloured = true;
      } else {
        fail(in.next("").at, placed && coloured ? "the end of the line is expected"
                                                : "at COLUMN ROW or attribute VALUE is expected");
      }
    }
    doc_.menus.push_back(std::move(menu));
    keysTarget_ = nullptr;
    option_ = nullptr;
  }

  void option(StatementReader& in, Position at) {
    if (doc_.menus.empty()) fail(at, "an option belongs to a menu; no menu stands above");
    SourceMenu& menu = doc_.menus.back();
    if (menu.options.size() >= static_cast<size_t>(kMaxOptions))
      fail(at, "a menu holds at most 20 options");
    menu.options.emplace_back();
    option_ = &menu.options.back();
    option_->title = in.title();
    in.keys(option_->keys);
    keysTarget_ = &option_->keys;
  }

  SourceOption& currentOption(Position at, const char* what) {
    if (option_ == nullptr)
      fail(at, std::string(what) + " belongs to an option; it must stand below one");
    return *option_;
  }

  void follow(StatementReader& in, Position at) {
    SourceOption& option = currentOption(at, "follow");
    if (option.follow.kind != SlotSetting::Unset) fail(at, "follow is already set above");
    option.follow = in.target(false, false, "follow");
  }

  void own(StatementReader& in, Position at) {
    SourceOption& option = currentOption(at, "own");
    setting(in, option.slots, option.sensitivity, true);
  }

  SourceDocument& doc_;
  const KeyNameIndex keyNames_;
  std::vector<KeyCode>* keysTarget_ = nullptr;
  SourceOption* option_ = nullptr;  // valid while no menu or option is added behind it
};

std::optional<SourceError> read(std::string_view source, MenuData& doc) {
  try {
    SourceDocument parsed;
    SourceParser parser(parsed);
    int lineNumber = 0;
    // A byte order mark that an editor put at the start says only that the text is UTF-8.
    constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    size_t start = source.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    while (start < source.size()) {
      size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      ++lineNumber;
      const std::u32string line = decodeUtf8(source.substr(start, end - start), lineNumber);
      parser.line(LineTokenizer(line, lineNumber).tokens(), lineNumber);
      start = end + 1;
    }
    // A source without macros has the reserved ones, as a new document has them.
    if (parsed.macros.empty())
      for (const ReservedMacro& r : kReservedMacroTable)
        parsed.macros.push_back({r.title, {r.key}});
    buildDocument(parsed, doc, {std::max(lineNumber, 1), 1});
    return std::nullopt;
  } catch (const ReadFailure& failure) {
    return failure.error;
  }
}

}  // namespace

}  // namespace source

std::optional<SourceError> readMenuSource(std::string_view source, MenuData& doc) {
  return source::read(source, doc);
}

}  // namespace mme
