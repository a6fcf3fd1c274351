/*
 * Turns the text source of a menu document into a MenuData, or reports the first error with its
 * line and column. Each line is decoded to Unicode, cut into tokens and read as one statement,
 * which fills a plain SourceDocument of titles, keys and unresolved references. Only when the
 * whole text has been read does DocumentBuilder replace the records of the target and turn
 * references into pointers, so a menu may refer to one that stands further down. Errors travel
 * from any depth as a thrown ReadFailure, and the entry function at the end turns them into its
 * return value.
 */
#include "support/reference_source_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/menu_text.h"
#include "model/cp437.h"
#include "model/key_names.h"
#include "model/visible_text.h"

namespace mmetest {

namespace {

using namespace mme;

constexpr int kMaxSensitivity = 32767;

bool isMovementSlot(int slot) {
  // Relies on the slot order: the buttons come before Up_Active and every slot from there on is a
  // movement. Movement slots refuse a menu as target and get no kind character.
  return slot >= Up_Active;
}

// Codes the menu text file carries and Load keeps.
bool isStorableKey(int64_t code) {
  // The gaps matter: 0, -1, 128 and above, and anything below -255 are refused.
  return (code >= 1 && code <= 127) || (code >= -255 && code <= -2);
}

// Both count from 1, and a column is one Unicode character, not a byte. The default 0 stands for
// no position.
struct Position {
  int line = 0;
  int column = 0;
};

// A type of its own, so that the catch in referenceReadMenuSource takes only errors in the source
// and lets others, such as a failed allocation, pass through.
struct ReadFailure {
  SourceError error;
};

// Being noreturn, it lets callers such as slot() end in a fail without a return value, and code
// after a check may count on the check having held.
[[noreturn]] void fail(Position at, std::string what) {
  throw ReadFailure{{at.line, at.column, std::move(what)}};
}

// One character of a quoted string: as written, or a byte given as \xHH.
struct StringChar {
  // Read together with `byte`: a Unicode character when that is false, a raw byte value when it is
  // true. title() converts the first and takes the second as it is.
  char32_t ch = 0;
  bool byte = false;
  // Kept for each character because an escape takes two or four columns of the source but gives
  // one character, so the column can't be worked out from the index.
  int column = 0;
};

// `quoted` decides which member holds the content: `string` when true, `word` when false. An empty
// quoted string is still a token, so test `quoted`, not emptiness.
struct Token {
  Position at;
  int endColumn = 0;  // the column just after the token
  bool quoted = false;
  std::string word;                // a bare word, UTF-8
  std::vector<StringChar> string;  // a quoted string, decoded
};

// The carriage return is here so that lines ending in CR LF read like those ending in LF alone.
// These characters separate words only outside strings; inside one, all but the space are refused
// as control characters.
bool isBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The line as Unicode characters; a byte sequence that is not UTF-8 is an error.
std::u32string decodeUtf8(std::string_view line, int lineNumber) {
  std::u32string out;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    // Counted from the characters decoded so far, so a line with multibyte characters before the
    // error still gives the column an editor shows by character.
    const Position at{lineNumber, static_cast<int>(out.size()) + 1};
    size_t extra = 0;
    char32_t ch = lead;
    // The lead byte gives the length and the first bits. E2 94 80 starts with 2, then becomes 2 <<
    // 6 | 0x14 = 0x94, then 0x94 << 6 | 0 = 0x2500. Leads C0 and C1 could only start overlong
    // forms and fall through to the error, as do stray continuation bytes and F5 upwards.
    if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
      ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      ch = lead & 0x07;
    } else if (lead >= 0x80) {
      fail(at, "the text is not UTF-8 here");
    }
    // The last continuation byte would be at i + extra, so this must be checked before the loop
    // below reads it.
    if (i + extra >= line.size() && extra > 0) fail(at, "the text is not UTF-8 here");
    for (size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(line[i + k]);
      if ((c & 0xC0) != 0x80) fail(at, "the text is not UTF-8 here");
      ch = ch << 6 | (c & 0x3F);
    }
    // Two-byte forms need no check here, as their lead starts at C2. E0 80 80 would decode to 0
    // and is caught because three bytes must give at least 0x800. Surrogates and values past
    // 10FFFF are no characters either.
    const bool overlong = (extra == 2 && ch < 0x800) || (extra == 3 && ch < 0x10000);
    if (overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
      fail(at, "the text is not UTF-8 here");
    out += ch;
    i += extra + 1;
  }
  return out;
}

// Also serves decimal numbers: parseNumber compares the result with its base, so a letter in a
// decimal word is turned down there.
int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::string toUtf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) out += mme::toUtf8(c);
  return out;
}

// Reads one line into tokens, character by character.
class LineTokenizer {
 public:
  // Keeps a reference to the line, which must outlive the tokenizer. The tokens themselves own
  // their text.
  LineTokenizer(const std::u32string& line, int lineNumber) : line_(line), number_(lineNumber) {}

  // Bare words and quoted strings, up to a '#' outside a string.
  std::vector<Token> tokens() {
    std::vector<Token> tokens;
    while (i_ < line_.size()) {
      if (isBlank(line_[i_])) {
        ++i_;
      } else if (line_[i_] == '#') {
        break;
      } else {
        // No blank is needed between tokens: menu"Main" gives a word and a string. Both readers
        // leave i_ just after what they took and take at least one character, so the loop always
        // moves on.
        tokens.push_back(line_[i_] == '"' ? quoted() : word());
      }
    }
    return tokens;
  }

 private:
  Position at(size_t index) const { return {number_, static_cast<int>(index) + 1}; }

  Token word() {
    Token token;
    token.at = at(i_);
    std::u32string word;
    // A '#' ends the word too, so a comment may follow it directly. The characters isBlank knows
    // stop the loop first, and only the remaining control characters reach the check below.
    for (; i_ < line_.size() && !isBlank(line_[i_]) && line_[i_] != '#' && line_[i_] != '"'; ++i_) {
      if (line_[i_] < 0x20 || line_[i_] == 0x7F) fail(at(i_), "a control character stands here");
      if (line_[i_] == kByteOrderMark)
        fail(at(i_), "a byte order mark stands here; only the start of the source may hold one");
      word += line_[i_];
    }
    token.word = toUtf8(word);
    token.endColumn = at(i_).column;
    return token;
  }

  Token quoted() {
    Token token;
    token.at = at(i_);
    token.quoted = true;
    // Starts past the opening quote. A '#' in here is an ordinary character. A string can't run
    // over the end of the line, and the error then points at its opening quote.
    for (++i_;; ++i_) {
      if (i_ >= line_.size()) fail(token.at, "the string has no closing quote");
      const char32_t c = line_[i_];
      if (c == '"') break;
      if (c < 0x20 || c == 0x7F)
        fail(at(i_), "a control character stands in the string; write it as \\xHH");
      // The column is taken before escape() moves i_, and escape() does the same for itself, so
      // both give the place where the character starts.
      token.string.push_back(c == '\\' ? escape() : StringChar{c, false, at(i_).column});
    }
    ++i_;
    token.endColumn = at(i_).column;
    return token;
  }

  // \" \\ or \xHH, with i_ on the backslash; leaves i_ on the escape's last character.
  StringChar escape() {
    const int column = at(i_).column;
    if (i_ + 1 < line_.size() && (line_[i_ + 1] == '"' || line_[i_ + 1] == '\\'))
      return {line_[++i_], false, column};
    // Each digit is looked up only when the index is inside the line, and -1 carries a failure on
    // to the single check below. For \x4G high is 4 and low is -1.
    const int high = i_ + 2 < line_.size() && line_[i_ + 1] == 'x' ? hexValue(line_[i_ + 2]) : -1;
    const int low = high >= 0 && i_ + 3 < line_.size() ? hexValue(line_[i_ + 3]) : -1;
    if (low < 0) fail(at(i_), "an escape is \\\", \\\\ or \\x and two hexadecimal digits");
    // From the backslash of \x41 this lands on the 1; the loop in quoted() then steps past it.
    i_ += 3;
    return {static_cast<char32_t>(high * 16 + low), true, column};
  }

  const std::u32string& line_;
  int number_;
  size_t i_ = 0;
};

// A reference as written, resolved once every record is known.
struct Reference {
  Position at;
  TargetKind kind = TargetKind::Menu;
  int64_t number = 0;   // 0: by title
  std::string written;  // the number as the source writes it
  std::string title;
};

struct SlotSetting {
  // Unset means the source says nothing, and the caller of DocumentBuilder::target picks the
  // default. None and NoChange were written out, and they also count as set when the same slot is
  // given twice.
  enum Kind { Unset, None, NoChange, Record } kind = Unset;
  Reference ref;
};

struct SourceOption {
  std::string title;
  std::vector<KeyCode> keys;
  SlotSetting follow;
  SlotSetting slots[kSlotCount];
  std::optional<std::pair<int16_t, int16_t>> sensitivity;
};

struct SourceMenu {
  std::string title;
  // These values stand when the menu statement leaves out `at` or `attribute`.
  int16_t x = 30, y = 12, attribute = 7;
  std::vector<SourceOption> options;
};

struct SourceMacro {
  std::string title;
  std::vector<KeyCode> keys;
};

struct SourceDocument {
  SlotSetting slots[kSlotCount];
  std::optional<std::pair<int16_t, int16_t>> sensitivity;
  std::vector<SourceMacro> macros;
  std::vector<SourceMenu> menus;
};

using KeyNameIndex = std::map<std::string, KeyCode>;

// Only improves the message for an unknown key name, when a statement word was written after the
// keys on the same line.
bool isStatementWord(const std::string& word) {
  for (const char* keyword : {"mouse", "macro", "menu", "option", "keys", "follow", "own"})
    if (word == keyword) return true;
  return false;
}

// Every key name of the recorder as the source writes it (Shift also as '+').
KeyNameIndex keyNamesByText() {
  // Codes without a name are skipped. If two codes had the same name, the higher would win, since
  // the loop runs upwards and assigns.
  KeyNameIndex names;
  for (int code = -255; code <= 127; ++code)
    if (const char* name = keyName(static_cast<KeyCode>(code))) {
      names[cp437ToUtf8(name)] = static_cast<KeyCode>(code);
      if (name[0] == '\x18')
        names[std::string(1, '+').append(name + 1)] = static_cast<KeyCode>(code);
    }
  return names;
}

class StatementReader {
 public:
  // Owns the tokens and never changes the list, so references returned by next() hold as long as
  // the reader does.
  StatementReader(std::vector<Token> tokens, const KeyNameIndex& keyNames, int lineNumber)
      : tokens_(std::move(tokens)), keyNames_(keyNames), line_(lineNumber) {}

  const Token& keyword() { return next("a statement"); }

  // The statement's words, one by one.
  const Token& next(const char* expected) {
    // When words run out, the error points past the last token, where the next word would go, and
    // names what the caller wanted there.
    if (at_ >= tokens_.size()) fail(endPosition(), std::string(expected) + " is expected");
    return tokens_[at_++];
  }
  bool done() const { return at_ >= tokens_.size(); }
  // Looks without taking. A quoted string never matches, so "at" in quotes is not the keyword.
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
      // A \xHH byte is taken as a code page 437 code directly, while a typed character must have a
      // code there. This lets a title hold codes that can't stand in the text as they are.
      const int code = c.byte ? static_cast<int>(c.ch) : unicodeToCp437(c.ch);
      const Position at{t.at.line, c.column};
      if (code < 0) fail(at, "this character is not in code page 437");
      if (code == 0) fail(at, "a title cannot hold the byte 00");
      if (code == '\t') fail(at, "a title cannot hold a TAB");
      bytes += static_cast<char>(code);
    }
    // Measured after conversion, one byte per character, so a line-drawing character of three
    // UTF-8 bytes counts as one.
    if (bytes.size() > kMaxTitle) fail(t.at, "a title holds at most 25 characters");
    return bytes;
  }

  int64_t number(const char* what, int64_t low, int64_t high) {
    const Token& t = next(what);
    int64_t value = 0;
    if (t.quoted || !parseNumber(t.word, value)) fail(t.at, std::string(what) + " is expected");
    // Both bounds are allowed. Callers narrow the result to int16_t, so the range they pass must
    // fit that type.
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

  // The flags narrow what is accepted: only `own` allows nochange, and movement slots refuse menu.
  // The result may hold an unresolved reference; whether the record exists is checked later, in
  // resolve().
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
                     (macroOnly       ? "none or macro"
                      : allowNoChange ? "none, nochange, menu or macro"
                                      : "none, menu or macro"));
    }
    return s;
  }

  int slot() {
    const Token& t = next("a slot name or sensitivity");
    for (int s = 0; s < kSlotCount; ++s)
      if (!t.quoted && t.word == kSlotNames[s]) return s;
    // kSlotCount is one past the last slot and stands for sensitivity. Callers must test for it
    // before using the result as an index.
    if (!t.quoted && t.word == "sensitivity") return kSlotCount;
    fail(t.at,
         "Lt_Btn, Mid_Btn, Rt_Btn, Up_Active, Dn_Active, Lt_Active, Rt_Active or sensitivity "
         "is expected");
  }

  // The token taken last. At least one must have been taken, or the index would wrap.
  const Position& lastPosition() const { return tokens_[at_ - 1].at; }

 private:
  Position endPosition() const {
    if (tokens_.empty()) return {line_, 1};
    // One blank past the end: for a line holding just `menu`, endColumn is 5 and the error is put
    // at column 6.
    return {line_, tokens_.back().endColumn + 1};
  }

  static bool parseNumber(const std::string& word, int64_t& value) {
    size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) ++i;
    int base = 10;
    // Needs at least one digit after the prefix. A bare 0x stays decimal and fails on the x, and a
    // lone minus sign fails on the check for an empty rest. The sign comes before the prefix, as
    // in -0x10, which is -16.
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
    // At least one character must stand between the brackets; `<>` is looked up as a key name
    // instead. Inside them parseNumber allows hexadecimal, so <0x41> is 65.
    if (t.word.size() > 2 && t.word.front() == '<' && t.word.back() == '>') {
      int64_t code = 0;
      if (!parseNumber(t.word.substr(1, t.word.size() - 2), code))
        fail(t.at, "a key code <number> is expected");
      if (!isStorableKey(code))
        fail(t.at,
             "key code " + t.word + " cannot be kept in a menu text file (1 to 127, -2 to -255)");
      return static_cast<KeyCode>(code);
    }
    const auto it = keyNames_.find(t.word);
    if (it == keyNames_.end())
      fail(t.at, "unknown key name " + visibleText(t.word) +
                     (isStatementWord(t.word) ? " (a statement starts a line of its own)" : ""));
    return it->second;
  }

  static void push(std::vector<KeyCode>& keys, KeyCode k, Position at) {
    // Checked against the whole sequence, so keys added by later `keys` lines count with those on
    // the macro or option line.
    if (keys.size() >= static_cast<size_t>(kMaxFileKeyCount))
      fail(at, "a key sequence holds at most " + std::to_string(kMaxFileKeyCount) + " keys");
    keys.push_back(k);
  }

  Reference reference(TargetKind kind) {
    const Token& t =
        next(kind == TargetKind::Menu ? "a menu's title or number" : "a macro's title or number");
    Reference ref;
    ref.at = t.at;
    ref.kind = kind;
    if (t.quoted) {
      // Puts the token back so that title() takes it again and applies the same conversion and
      // limits as for a record's own title. Otherwise a reference could fail to match the title it
      // names.
      --at_;
      ref.title = title();
      return ref;
    }
    // Zero and negative numbers must not get through: a number of 0 in a Reference means that it
    // goes by title.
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
    // Blank lines and lines with only a comment leave the state as it was, so `keys`, `follow` and
    // `own` still reach the record above them.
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
      // Points into the last macro and would dangle when the vector grows, but adding a macro sets
      // it anew at once. Clearing option_ makes a later `follow` or `own` an error until the next
      // option.
      keysTarget_ = &doc_.macros.back().keys;
      option_ = nullptr;
    } else if (word == "menu") {
      menu(in);
    } else if (word == "option") {
      option(in, at);
    } else if (word == "keys") {
      if (keysTarget_ == nullptr)
        fail(at, "keys belong to a macro or an option; none stands above");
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
    // Taken before the values are read, so a duplicate is reported at the slot name.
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
      // `at` and `attribute` may come in either order, each once. A repeated one no longer matches
      // its branch and ends in the error below.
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
        // next() can't fail here because the loop has checked done(); it only fetches the position
        // of the word that doesn't fit.
        fail(in.next("").at, placed && coloured ? "the end of the line is expected"
                                                : "at COLUMN ROW or attribute VALUE is expected");
      }
    }
    doc_.menus.push_back(std::move(menu));
    // A menu takes no keys itself, so `keys` is an error until an option follows. Both pointers
    // must also be dropped because push_back may have moved the earlier menus.
    keysTarget_ = nullptr;
    option_ = nullptr;
  }

  void option(StatementReader& in, Position at) {
    if (doc_.menus.empty()) fail(at, "an option belongs to a menu; no menu stands above");
    SourceMenu& menu = doc_.menus.back();
    if (menu.options.size() >= static_cast<size_t>(kMaxOptions))
      fail(at, "a menu holds at most 20 options");
    // May move the options of this menu, so option_ and keysTarget_ are set again right away and
    // must not be used in between.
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

// The records of the built document, and the references resolved against the source.
class DocumentBuilder {
 public:
  DocumentBuilder(const SourceDocument& source, MenuData& doc) : source_(source), doc_(doc) {}

  void build(Position end) {
    // All count checks come before freeDocumentRecords, so an error here, like one in parsing,
    // leaves the target document as it was. A bad reference is found only later, when the old
    // records have been replaced.
    if (source_.macros.size() < static_cast<size_t>(kReservedMacros))
      fail(end, "the first four macros are reserved and must be there; the source has " +
                    std::to_string(source_.macros.size()));
    if (source_.macros.size() > INT16_MAX || source_.menus.size() > INT16_MAX)
      fail(end, "more than 32767 menus or macros");
    index(source_.menus, menuTitles_);
    index(source_.macros, macroTitles_);
    freeDocumentRecords(doc_);
    doc_.macros.first = doc_.macros.last = new Macro{};
    for (const SourceMacro& m : source_.macros) {
      // The keys go into the record that is last in the list before appendMacro is called; keep
      // this order. The returned pointers are kept in source order, so macros_[i] belongs to
      // source_.macros[i].
      setKeys(doc_.macros.last->seq, m.keys);
      macros_.push_back(appendMacro(doc_, m.title.c_str()));
    }
    doc_.menus.first = doc_.menus.last = new PopupMenu{};
    for (const SourceMenu& m : source_.menus) {
      PopupMenu* menu = appendMenu(doc_, m.title.c_str());
      menu->x = m.x;
      menu->y = m.y;
      menu->attribute = m.attribute;
      menus_.push_back(menu);
    }
    globalState();
    // Options come last because their references index macros_ and menus_, which must be complete
    // for links to later menus. The global state above needs them too.
    for (size_t i = 0; i < source_.menus.size(); ++i) options(source_.menus[i], *menus_[i]);
  }

 private:
  template <class Record>
  static void index(const std::vector<Record>& records,
                    std::multimap<std::string, size_t>& titles) {
    // A multimap, because equal titles are allowed as long as nothing refers to them by title.
    // resolve() needs to see the duplicates to report them.
    for (size_t i = 0; i < records.size(); ++i) titles.emplace(records[i].title, i);
  }

  static void setKeys(KeySequence& seq, const std::vector<KeyCode>& keys) {
    seq.clear();
    if (keys.empty()) return;
    // Room in steps of 24, always with at least one place spare: 5 keys reserve 24, 24 reserve 48
    // and 30 reserve 48.
    seq.reserve(static_cast<int>(keys.size()) / 24 * 24 + 24);
    std::copy(keys.begin(), keys.end(), seq.keys.get());
    seq.keyCount = static_cast<int16_t>(keys.size());
  }

  size_t resolve(const Reference& ref) const {
    const bool menu = ref.kind == TargetKind::Menu;
    const char* kind = menu ? "menu" : "macro";
    const size_t count = menu ? menus_.size() : macros_.size();
    if (ref.number > 0) {
      // Compared in 64 bits: a 32-bit size_t would wrap a saturated number into the list.
      if (ref.number > static_cast<int64_t>(count))
        fail(ref.at, std::string("there is no ") + kind + " " + ref.written + " (the source has " +
                         std::to_string(count) + ")");
      // Numbers in the source count from 1, so macro 3 is index 2.
      return static_cast<size_t>(ref.number - 1);
    }
    const auto& titles = menu ? menuTitles_ : macroTitles_;
    const auto [first, last] = titles.equal_range(ref.title);
    if (first == last)
      fail(ref.at, std::string("there is no ") + kind + " titled " + quotedTitle(ref.title));
    if (std::next(first) != last)
      fail(ref.at, std::string("more than one ") + kind + " is titled " + quotedTitle(ref.title) +
                       "; refer to it by number");
    return first->second;
  }

  Target target(const SlotSetting& s, Target unset) const {
    // `unset` is what silence in the source means, and it differs by caller: the reset value for
    // the global state, none for follow, and no change for an option's slots.
    switch (s.kind) {
      case SlotSetting::Unset:
        return unset;
      case SlotSetting::None:
        return Target();
      case SlotSetting::NoChange:
        return Target::noChange();
      case SlotSetting::Record:
        break;
    }
    const size_t i = resolve(s.ref);
    return s.ref.kind == TargetKind::Menu ? Target(menus_[i]) : Target(macros_[i]);
  }

  static char kindOf(const Target& t) {
    // The character '0', not a zero byte, stands for a target that is neither menu nor macro, so
    // none and no change look the same in the kinds.
    return t.menu() != nullptr ? kKindMenu : t.macro() != nullptr ? kKindMacro : '0';
  }

  void globalState() {
    MouseState& global = doc_.globalMouseState;
    // Must come before the loop, which reads the reset targets back as the defaults for slots the
    // source leaves out.
    resetGlobalMouseState(doc_);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      global.targets[slot] = target(source_.slots[slot], global.targets[slot]);
      if (!isMovementSlot(slot)) global.kinds[slot] = kindOf(global.targets[slot]);
    }
    if (source_.sensitivity)
      std::tie(global.xSensitivity, global.ySensitivity) = *source_.sensitivity;
  }

  void options(const SourceMenu& source, PopupMenu& menu) {
    for (const SourceOption& o : source.options) {
      // Linked first: the document owns it even when a reference below is an error.
      MenuOption* option = appendOption(menu, o.title.c_str());
      setKeys(option->seq, o.keys);
      option->followTarget = target(o.follow, Target());
      // Here none is a zero byte and not the '0' of kindOf. `follow` doesn't accept nochange, so
      // kindOf sees only a menu or a macro.
      option->followKind =
          static_cast<char>(option->followTarget.isNone() ? 0 : kindOf(option->followTarget));
      MouseState& state = option->mouseState;
      for (int slot = 0; slot < kSlotCount; ++slot) {
        state.targets[slot] = target(o.slots[slot], Target::noChange());
        if (!isMovementSlot(slot)) state.kinds[slot] = kindOf(state.targets[slot]);
      }
      if (o.sensitivity) std::tie(state.xSensitivity, state.ySensitivity) = *o.sensitivity;
      // Worked out from the finished slots and sensitivities, so it has to stay after both are
      // filled in.
      option->ownMouseState = hasOwnState(*option) ? 1 : 0;
      const auto width = static_cast<int16_t>(strnlen(option->title, kMaxTitle));
      // The width only grows, ending at least as wide as the longest option title. strnlen stops
      // at kMaxTitle in case a full-length title has no terminator within that range.
      if (width > menu.popupWidth) menu.popupWidth = width;
    }
  }

  // An explicit none counts as a state of its own, as only no change is passed over. Sensitivities
  // of 0 and 0 count the same as none given.
  static bool hasOwnState(const MenuOption& option) {
    const MouseState& s = option.mouseState;
    if (s.xSensitivity != 0 || s.ySensitivity != 0) return true;
    for (const Target& t : s.targets)
      if (!t.isNoChange()) return true;
    return false;
  }

  const SourceDocument& source_;
  MenuData& doc_;
  std::vector<Macro*> macros_;
  std::vector<PopupMenu*> menus_;
  std::multimap<std::string, size_t> menuTitles_, macroTitles_;
};

}  // namespace

// Returns nullopt on success. The source must stay alive only during the call, as everything kept
// is copied out of it.
std::optional<SourceError> referenceReadMenuSource(std::string_view source, MenuData& doc) {
  try {
    SourceDocument parsed;
    SourceParser parser(parsed);
    int lineNumber = 0;
    // A byte order mark that an editor put at the start says only that the text is UTF-8.
    constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    size_t start = source.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    // A newline at the very end starts no further line, and an empty source runs the loop not at
    // all.
    while (start < source.size()) {
      size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      ++lineNumber;
      // Must be a named variable, since the tokenizer on the next line only refers to it.
      const std::u32string line = decodeUtf8(source.substr(start, end - start), lineNumber);
      parser.line(LineTokenizer(line, lineNumber).tokens(), lineNumber);
      start = end + 1;
    }
    // A source without macros has the reserved ones, as a new document has them.
    if (parsed.macros.empty())
      for (const ReservedMacro& r : kReservedMacroTable)
        parsed.macros.push_back({r.title, {r.key}});
    DocumentBuilder(parsed, doc).build({std::max(lineNumber, 1), 1});
    return std::nullopt;
  } catch (const ReadFailure& failure) {
    return failure.error;
  }
}

}  // namespace mmetest
