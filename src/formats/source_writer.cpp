// The menu source written: the document as statements, references by title or number.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/menu_source.h"
#include "model/cp437.h"
#include "model/key_names.h"

namespace mme {

namespace {

// A target for wrapping, not a hard limit: a token wider than the line is still written whole.
constexpr int kLineWidth = 78;
constexpr size_t kStringChunk = 60;  // typed characters in one string of a long run

// Two hexadecimal digits after `prefix`.
std::string hexByte(unsigned value, const char* prefix = "\\x") {
  constexpr const char* kDigits = "0123456789ABCDEF";
  // Only the low eight bits are used: 0x1B gives 1 and B.
  return std::string(prefix) + kDigits[value >> 4 & 0xF] + kDigits[value & 0xF];
}

// Escapes quotes and backslashes only and copies other characters unchanged, so it relies on
// keyTokens passing just one-character keys.
std::string quotedKeys(std::string_view typed) {
  std::string out = "\"";
  for (const char c : typed) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// A key without a name is written as its decimal code, so -200 would become <-200>.
std::string keyToken(KeyCode code) {
  if (const char* name = keyName(code)) return cp437ToUtf8(name);
  std::string token(1, '<');  // appended, not "<" + ..., which GCC 12 warns about wrongly
  token += std::to_string(code);
  return token += '>';
}

// A key sequence as tokens: a run of typed characters is one quoted string (cut into
// chunks so that lines stay short), every other key its name or its code.
std::vector<std::string> keyTokens(const KeySequence& seq) {
  std::vector<std::string> tokens;
  std::string run;
  // Does nothing for an empty run, so it can be called before any special key without adding an
  // empty string.
  const auto endRun = [&] {
    if (!run.empty()) tokens.push_back(quotedKeys(run));
    run.clear();
  };
  for (int i = 0; i < seq.keyCount; ++i) {
    const KeyCode k = seq.keys[i];
    if (isOneCharacterKey(k)) {
      run += static_cast<char>(k);
      // Counted before escaping: 130 typed characters become strings of 60, 60 and 10, and a chunk
      // full of quotes prints twice as long.
      if (run.size() == kStringChunk) endRun();
    } else {
      // The pending characters go out first, or the special key would move ahead of them.
      endRun();
      tokens.push_back(keyToken(k));
    }
  }
  endRun();
  return tokens;
}

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte letter is one column.
int displayWidth(const std::string& utf8) {
  int width = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

// `head` followed by the keys, wrapped onto "keys" lines of the given indent.
void appendWithKeys(std::string& out, const std::string& indent, const std::string& head,
                    const KeySequence& seq) {
  std::string line = indent + head;
  for (const std::string& token : keyTokens(seq)) {
    if (displayWidth(line) + 1 + displayWidth(token) > kLineWidth &&
        line.size() > indent.size() + 5) {
      out += line + "\n";
      line = indent + "  keys";
    }
    line += " " + token;
  }
  out += line + "\n";
}

// How each menu and macro is referred to: its title when that singles it out, otherwise
// its number.
class ReferenceNames {
 public:
  // Menus and macros are named separately, so a menu and a macro may share a title and both still
  // go by it. The map is keyed by record address, so the document must not change while the names
  // are in use.
  explicit ReferenceNames(const MenuData& doc) {
    name(doc.menus.first);
    name(doc.macros.first);
  }
  std::string of(const Target& t) const {
    if (t.isNone()) return "none";
    if (t.isNoChange()) return "nochange";
    const auto it = names_.find(t.record());
    // A record without a name, such as the empty one that ends a list, is written as 0.
    const std::string ref = it != names_.end() ? it->second : "0";
    return (t.menu() != nullptr ? "menu " : "macro ") + ref;
  }

 private:
  template <class Record>
  void name(const Record* first) {
    std::map<std::string, int> uses;
    // Stops before the last record, which is the list's empty end and not an entry.
    for (const Record* r = first; r != nullptr && r->next != nullptr; r = r->next) ++uses[r->title];
    int number = 1;
    // The number advances for titled records too, so it is the record's position in the list:
    // titles A, B, B give "A", 2 and 3. An empty title goes by number as well.
    for (const Record* r = first; r != nullptr && r->next != nullptr; r = r->next, ++number)
      names_[r] =
          *r->title != '\0' && uses[r->title] == 1 ? quotedTitle(r->title) : std::to_string(number);
  }
  std::unordered_map<const Titled*, std::string> names_;
};

void appendOption(std::string& out, const ReferenceNames& names, const MenuOption& option) {
  appendWithKeys(out, "  ", "option " + quotedTitle(option.title), option.seq);
  // Only what differs from the reader's defaults is written: a missing follow reads back as none,
  // a missing own slot as no change.
  if (!option.followTarget.isNone()) out += "    follow " + names.of(option.followTarget) + "\n";
  const MouseState& own = option.mouseState;
  if (own.xSensitivity != 0 || own.ySensitivity != 0)
    out += "    own sensitivity " + std::to_string(own.xSensitivity) + " " +
           std::to_string(own.ySensitivity) + "\n";
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (!own.targets[slot].isNoChange())
      out += std::string("    own ") + kSlotNames[slot] + " " + names.of(own.targets[slot]) + "\n";
}

std::string attributeText(int attribute) {
  return hexByte(static_cast<unsigned>(attribute) & 0xFF, "0x");
}

void appendMenu(std::string& out, const ReferenceNames& names, const PopupMenu& menu) {
  out += "menu " + quotedTitle(menu.title) + " at " + std::to_string(menu.x) + " " +
         std::to_string(menu.y) + " attribute " + attributeText(menu.attribute) + "\n";
  // The walk ends at the option count or at the empty last option, whichever comes first.
  int written = 0;
  for (const MenuOption* o = menu.firstOption;
       o != nullptr && o->next != nullptr && written < menu.optionCount; o = o->next, ++written)
    appendOption(out, names, *o);
}

}  // namespace

// Takes code page 437 and returns UTF-8 with its quotes. Byte 0x82 becomes é, while 0x07 becomes
// \x07. The resolver's error messages use it too.
std::string quotedTitle(std::string_view cp437) {
  std::string out = "\"";
  for (const char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (b >= 0x80 && b < 0xFF) {
      out += mme::toUtf8(cp437ToUnicode(b));
    } else {
      // Control codes, and 0xFF, whose glyph is an invisible no-break space.
      out += hexByte(b);
    }
  }
  return out + '"';
}

// Macros are written before menus, each in list order, because the numbers in references depend on
// that order.
std::string menuSourceText(const MenuData& doc) {
  const ReferenceNames names(doc);
  const MouseState& global = doc.globalMouseState;
  std::string out = "# mme menu source; mmetool import makes it a menu text file again\n";
  out += "mouse sensitivity " + std::to_string(global.xSensitivity) + " " +
         std::to_string(global.ySensitivity) + "\n";
  // Each global slot is written, even when it is none, because a slot left out would take its
  // reset value when read back.
  for (int slot = 0; slot < kSlotCount; ++slot)
    out += std::string("mouse ") + kSlotNames[slot] + " " + names.of(global.targets[slot]) + "\n";
  out += "\n";
  int written = 0;
  for (const Macro* m = doc.macros.first;
       m != nullptr && m->next != nullptr && written < doc.macroCount; m = m->next, ++written)
    appendWithKeys(out, "", "macro " + quotedTitle(m->title), m->seq);
  for (const PopupMenu* m = doc.menus.first; m != nullptr && m->next != nullptr; m = m->next) {
    out += "\n";
    appendMenu(out, names, *m);
  }
  return out;
}

}  // namespace mme
