// The menu source read: statements, one a line, into the records of a document.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "formats/source_key_names.h"
#include "formats/source_records.h"
#include "formats/source_resolver.h"
#include "formats/source_tokenizer.h"
#include "formats/target_kinds.h"
#include "model/cp437.h"
#include "model/visible_text.h"

namespace mme {

namespace source {

namespace {

// The largest value an int16_t holds, so sensitivity() can narrow what number() returned without
// losing anything.
constexpr int kMaxSensitivity = 32767;

// Codes the menu text file carries and Load keeps.
bool isStorableKey(int64_t code) {
  // 0 and -1 are refused because keepsKey drops them on Load. Codes from 128 up do not survive the
  // signed byte: 128 would be written as the byte 80 and read back as -128. The argument is 64
  // bits wide so that a huge number is refused before it is narrowed to a KeyCode.
  return (code >= 1 && code <= 127) || (code >= -255 && code <= -2);
}

// Only chooses the hint in keyCode's message for a keyword met among keys; the dispatch itself is
// the chain in statement(), and the two lists of words must agree.
bool isStatementWord(std::string_view word) {
  for (const char* keyword : {"mouse", "macro", "menu", "option", "keys", "follow", "own"})
    if (word == keyword) return true;
  return false;
}

// A number as the source writes it: decimal or 0x hexadecimal, with an optional '-'.
bool parseNumber(std::string_view word, int64_t& value) {
  size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) ++i;
  int base = 10;
  // The prefix counts only when something follows it. A bare "0x" stays decimal and then fails on
  // its 'x'.
  if (word.size() > i + 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses the empty word and a lone '-', which would otherwise pass as 0.
  if (i >= word.size()) return false;
  int64_t magnitude = 0;
  for (; i < word.size(); ++i) {
    const int digit = hexValue(static_cast<unsigned char>(word[i]));
    // hexValue also takes letters, so the base has to be checked as well: "1F" fails, while
    // "-0x1F" gives 1, then 1 * 16 + 15 = 31, and so -31. `value` is set only when the whole word
    // is good.
    if (digit < 0 || digit >= base) return false;
    // Far outside every field, and no overflow; messages quote the word as written.
    magnitude = std::min<int64_t>(magnitude * base + digit, int64_t{1} << 40);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// The tokens of one statement, read one by one.
class StatementReader {
 public:
  StatementReader(const std::vector<Token>& tokens, std::vector<Reference>& references,
                  int lineNumber)
      : tokens_(tokens), references_(references), line_(lineNumber) {}

  const Token& keyword() { return next("a statement"); }

  const Token& next(const char* expected) {
    // fail does not return: it leaves through the ReadFailure that read() catches. The same holds
    // for every fail below, which is why some functions end in one without a return.
    if (at_ >= tokens_.size()) fail(endPosition(), std::string(expected) + " is expected");
    return tokens_[at_++];
  }
  bool done() const { return at_ >= tokens_.size(); }
  // Looks without taking the token, so a caller can choose a clause first. A quoted "at" is text
  // and does not match the word.
  bool peekWord(std::string_view word) const {
    return at_ < tokens_.size() && !tokens_[at_].quoted && tokens_[at_].text == word;
  }
  void expectEnd() const {
    if (!done()) fail(tokens_[at_].at, "the end of the line is expected");
  }

  // Every character is checked before the length.
  Title title() {
    const Token& t = next("a title in double quotes");
    if (!t.quoted) fail(t.at, "a title in double quotes is expected");
    Title title;
    size_t length = 0;
    StringChars chars(t);
    for (StringChar c; chars.next(c); ++length) {
      // A character given as a byte is taken as the code page 437 code itself, and printable ASCII
      // is the same in both sets; the rest goes through unicodeToCp437. A byte can thus be 00 or
      // TAB, which the checks below refuse: 00 ends a title in memory and TAB ends it in the menu
      // text file.
      const bool plain = c.byte || (c.ch >= 0x20 && c.ch < 0x7F);
      const int code = plain ? static_cast<int>(c.ch) : unicodeToCp437(c.ch);
      const Position at{t.at.line, c.column};
      if (code < 0) fail(at, "this character is not in code page 437");
      if (code == 0) fail(at, "a title cannot hold the byte 00");
      if (code == '\t') fail(at, "a title cannot hold a TAB");
      // Characters past the 25th are counted but not stored, so the buffer is never overrun and
      // the check after the loop still sees the true length.
      if (length < kMaxTitle) title.text[length] = static_cast<char>(code);
    }
    if (length > kMaxTitle) fail(t.at, "a title holds at most 25 characters");
    return title;
  }

  // Both bounds are inclusive. Callers narrow the result to int16_t without a check of their own,
  // so the range they pass must fit that type.
  int64_t number(const char* what, int64_t low, int64_t high) {
    const Token& t = next(what);
    int64_t value = 0;
    if (t.quoted || !parseNumber(t.text, value)) fail(t.at, std::string(what) + " is expected");
    if (value < low || value > high)
      fail(t.at, std::string(what) + " from " + std::to_string(low) + " to " +
                     std::to_string(high) + " is expected");
    return value;
  }

  // The rest of the line as keys, appended to the run at the end of `keys`.
  void keys(std::vector<KeyCode>& keys, KeyRun& run) {
    // A bare word is one key, by name or code; a quoted string is one key for each character. For
    // example, "ab" <13> appends 97, 98 and 13.
    while (!done()) {
      const Token& t = tokens_[at_++];
      if (!t.quoted) {
        push(keys, run, keyCode(t), t.at);
        continue;
      }
      StringChars chars(t);
      for (StringChar c; chars.next(c);) {
        // A character given as a byte is refused here even when it is printable, unlike in a
        // title.
        if (c.byte || c.ch < 0x20 || c.ch > 0x7E)
          fail({t.at.line, c.column},
               "a typed key is a character from space to '~'; write other keys by name or as "
               "<code>");
        push(keys, run, static_cast<KeyCode>(c.ch), t.at);
      }
    }
  }

  SlotSetting target(bool allowNoChange, bool macroOnly, const char* what) {
    const Token& t = next("none, nochange, menu or macro");
    // A quoted token becomes the empty word, which matches none of the choices below and so
    // reaches the error.
    const std::string_view word = t.quoted ? std::string_view() : t.text;  // no quoted word
    if (word == "none") return {SlotSetting::None};
    // The two flags mirror SlotRule in the menu text reader: only an option's own mouse state
    // keeps "no change", and a movement slot names only a macro. Here a breach is an error, where
    // that reader turns it into none.
    if (word == "nochange" && allowNoChange) return {SlotSetting::NoChange};
    if (word == "menu" && !macroOnly) return reference(TargetKind::Menu);
    if (word == "macro") return reference(TargetKind::Macro);
    fail(t.at, std::string(what) + " takes " +
                   (macroOnly       ? "none or macro"
                    : allowNoChange ? "none, nochange, menu or macro"
                                    : "none, menu or macro"));
  }

  // A slot's index, or kSlotCount for the sensitivity.
  int slot() {
    const Token& t = next("a slot name or sensitivity");
    for (int s = 0; s < kSlotCount; ++s)
      if (!t.quoted && t.text == kSlotNames[s]) return s;
    if (!t.quoted && t.text == "sensitivity") return kSlotCount;
    fail(t.at,
         "Lt_Btn, Mid_Btn, Rt_Btn, Up_Active, Dn_Active, Lt_Active, Rt_Active or sensitivity "
         "is expected");
  }

  // At least one token must have been taken, or the index would wrap below 0.
  const Position& lastPosition() const { return tokens_[at_ - 1].at; }

 private:
  Position endPosition() const {
    if (tokens_.empty()) return {line_, 1};
    return {line_, tokens_.back().endColumn + 1};
  }

  static KeyCode keyCode(const Token& t) {
    const std::string_view word = t.text;
    // "<>" is too short for a code and is looked up as a key name instead. "<0x1B>" gives 27.
    if (word.size() > 2 && word.front() == '<' && word.back() == '>') {
      int64_t code = 0;
      if (!parseNumber(word.substr(1, word.size() - 2), code))
        fail(t.at, "a key code <number> is expected");
      if (!isStorableKey(code))
        fail(t.at, "key code " + std::string(word) +
                       " cannot be kept in a menu text file (1 to 127, -2 to -255)");
      return static_cast<KeyCode>(code);
    }
    if (const std::optional<KeyCode> code = keyCodeNamed(word)) return *code;
    fail(t.at, "unknown key name " + visibleText(word) +
                   (isStatementWord(word) ? " (a statement starts a line of its own)" : ""));
  }

  static void push(std::vector<KeyCode>& keys, KeyRun& run, KeyCode k, Position at) {
    // The limit is for one record's run, not for the shared vector, and it counts across all the
    // keys statements that continue the run.
    if (run.count >= static_cast<uint32_t>(kMaxFileKeyCount))
      fail(at, "a key sequence holds at most " + std::to_string(kMaxFileKeyCount) + " keys");
    keys.push_back(k);
    ++run.count;
  }

  SlotSetting reference(TargetKind kind) {
    const Token& t =
        next(kind == TargetKind::Menu ? "a menu's title or number" : "a macro's title or number");
    Reference ref;
    ref.at = t.at;
    ref.kind = kind;
    if (t.quoted) {
      // title() takes its token itself, so the one just read is given back first.
      --at_;
      ref.title = title();
    } else if (!parseNumber(t.text, ref.number) || ref.number < 1) {
      fail(t.at, std::string("a ") + (kind == TargetKind::Menu ? "menu's" : "macro's") +
                     " title in double quotes or its number is expected");
    } else {
      ref.written = t.text;
    }
    // Nothing is looked up here, since the record may stand further down in the source. The slot
    // keeps an index, which stays good while the vector grows; a pointer would not.
    references_.push_back(ref);
    return {SlotSetting::Record, static_cast<uint32_t>(references_.size() - 1)};
  }

  const std::vector<Token>& tokens_;
  std::vector<Reference>& references_;
  size_t at_ = 0;
  int line_;
};

// What the statements of the source build, in order.
class SourceParser {
 public:
  explicit SourceParser(SourceDocument& doc) : doc_(doc) {}

  void line(const std::vector<Token>& tokens, int lineNumber) {
    if (tokens.empty()) return;
    StatementReader in(tokens, doc_.references, lineNumber);
    const Token& keyword = in.keyword();
    if (keyword.quoted) fail(keyword.at, "a statement is expected");
    statement(in, keyword.text, keyword.at);
    // Refuses whatever a statement did not take, such as a second number after a follow target.
    in.expectEnd();
  }

 private:
  void statement(StatementReader& in, std::string_view word, Position at) {
    if (word == "mouse") {
      setting(in, doc_.slots, doc_.sensitivity, false);
    } else if (word == "macro") {
      macro(in);
    } else if (word == "menu") {
      menu(in);
    } else if (word == "option") {
      option(in, at);
    } else if (word == "keys") {
      if (keys_ == nullptr) fail(at, "keys belong to a macro or an option; none stands above");
      in.keys(doc_.keys, *keys_);
    } else if (word == "follow") {
      follow(in, at);
    } else if (word == "own") {
      own(in, at);
    } else {
      fail(at, "unknown statement " + visibleText(word) +
                   " (mouse, macro, menu, option, keys, follow or own is expected)");
    }
  }

  static std::pair<int16_t, int16_t> sensitivity(StatementReader& in) {
    const auto x = static_cast<int16_t>(in.number("an X sensitivity", 0, kMaxSensitivity));
    const auto y = static_cast<int16_t>(in.number("a Y sensitivity", 0, kMaxSensitivity));
    return {x, y};
  }

  // One setting of a mouse state: a slot or the sensitivities, each given once.
  static void setting(StatementReader& in, SlotSetting (&slots)[kSlotCount],
                      std::optional<std::pair<int16_t, int16_t>>& sens, bool own) {
    const int slot = in.slot();
    // Taken before the values are read, so that an "already set" error points at the slot's name.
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

  // A new record's keys start where the keys of every record before it end.
  KeyRun* startKeys(KeyRun& run) const {
    // All records share one key vector, and a run is just a start and a count. That works because
    // only the newest record's run can grow: keys_ never goes back to an earlier one.
    run.first = static_cast<uint32_t>(doc_.keys.size());
    return &run;
  }

  void macro(StatementReader& in) {
    doc_.macros.push_back({in.title(), {}});
    keys_ = startKeys(doc_.macros.back().keys);
    in.keys(doc_.keys, *keys_);
    // After a macro, follow and own have no option to belong to until the next option line.
    option_ = nullptr;
  }

  void menu(StatementReader& in) {
    SourceMenu menu;
    menu.title = in.title();
    // A menu's options are the optionCount entries from here on. They stay together because an
    // option is only ever added to the last menu.
    menu.firstOption = static_cast<uint32_t>(doc_.options.size());
    bool placed = false, coloured = false;
    while (!in.done()) {
      // The clauses may come in either order, each at most once; a repeated one falls through to
      // the error.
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
    doc_.menus.push_back(menu);
    // A keys line directly below a menu is refused rather than added to the record before it.
    keys_ = nullptr;
    option_ = nullptr;
  }

  void option(StatementReader& in, Position at) {
    if (doc_.menus.empty()) fail(at, "an option belongs to a menu; no menu stands above");
    SourceMenu& menu = doc_.menus.back();
    if (menu.optionCount >= static_cast<uint32_t>(kMaxOptions))
      fail(at, "a menu holds at most 20 options");
    // Counted first: the option is there even when its title is an error.
    ++menu.optionCount;
    // Adding an option may move the earlier ones in memory, so option_ and keys_ are both set anew
    // from the added record.
    option_ = &doc_.options.emplace_back();
    option_->title = in.title();
    keys_ = startKeys(option_->keys);
    in.keys(doc_.keys, *keys_);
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
    // The slots and the sensitivity of one option may be spread over several own lines, as
    // setting() refuses only what is given twice.
    setting(in, option.slots, option.sensitivity, true);
  }

  SourceDocument& doc_;
  KeyRun* keys_ = nullptr;          // the run a keys statement continues
  SourceOption* option_ = nullptr;  // valid while no option is added behind it
};

std::optional<SourceError> read(std::string_view source, MenuData& doc) {
  try {
    // The whole source is parsed into this before buildDocument touches `doc`, so an error in a
    // statement leaves `doc` as it was.
    SourceDocument parsed;
    SourceParser parser(parsed);
    std::vector<Token> tokens;
    int lineNumber = 0;
    // A byte order mark that an editor put at the start says only that the text is UTF-8.
    constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    // Skipped before the first line is cut, so that the mark is not read as part of the first
    // statement.
    size_t start = source.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    while (start < source.size()) {
      size_t end = source.find('\n', start);
      // The last line needs no line feed; `start` then passes the size and the loop ends.
      if (end == std::string_view::npos) end = source.size();
      ++lineNumber;
      tokenizeLine(source.substr(start, end - start), lineNumber, tokens);
      parser.line(tokens, lineNumber);
      start = end + 1;
    }
    // A source without macros has the reserved ones, as a new document has them.
    if (parsed.macros.empty())
      for (const ReservedMacro& r : kReservedMacroTable) {
        SourceMacro& macro = parsed.macros.emplace_back();
        setTitle(macro.title.text, r.title);
        // The run has to be noted before its key is pushed: with 10 keys parsed, the first
        // reserved macro gets start 10 and count 1, the next one start 11.
        macro.keys = {static_cast<uint32_t>(parsed.keys.size()), 1};
        parsed.keys.push_back(r.key);
      }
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
