// The menu text file written: what Save writes, and the content of a document amid editing.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "formats/target_kinds.h"

namespace mme {

namespace {

constexpr const char* kLineBreak = "\n\r";  // line feed first, then carriage return

// The numbers and own-state marks the text gives the records: those the last layout left in
// them, or, for a document amid editing, its list positions and its options' own states as
// the next layout will judge them.
class TextNumbers {
 public:
  // Leaves byPosition_ false, so the numbers and marks stored in the records are used and the map
  // stays empty.
  TextNumbers() = default;
  // Numbers start at 1 in each list, so the first menu and the first macro are both 1, and 0 is
  // left for a record in neither list. The last node, whose next is null, is an end marker and
  // gets no number. The map is keyed by address and filled once, so it holds only while the lists
  // stay unchanged.
  explicit TextNumbers(const MenuData& doc) : byPosition_(true) {
    int number = 0;
    for (const PopupMenu* m = doc.menus.first; m != nullptr && m->next != nullptr; m = m->next)
      positions_[m] = ++number;
    number = 0;
    for (const Macro* m = doc.macros.first; m != nullptr && m->next != nullptr; m = m->next)
      positions_[m] = ++number;
  }

  int of(const Target& t) const {
    const Titled* record = t.record();
    if (record == nullptr) return 0;
    if (byPosition_) {
      const auto it = positions_.find(record);
      return it != positions_.end() ? it->second : 0;
    }
    if (const PopupMenu* m = t.menu()) return m->number;
    if (const Macro* m = t.macro()) return m->number;
    return 0;
  }
  // By position, the mark is worked out from the option's mouse state as it is now. Otherwise only
  // a stored value of exactly 1 counts.
  bool ownState(const MenuOption& option) const {
    return byPosition_ ? hasOwnMouseState(option.mouseState) : option.ownMouseState == 1;
  }

 private:
  bool byPosition_ = false;
  std::unordered_map<const Titled*, int> positions_;
};

void appendNumber(std::string& out, int64_t value) {
  out += std::to_string(value);
}

// " X00 ", " X01 ", " X<kind><number> "; a movement slot names a macro, kind 2.
void appendReference(std::string& out, const Target& t, int slot, const TextNumbers& numbers) {
  out += " X";
  if (t.isNone()) {
    out += "00";
  } else if (t.isNoChange()) {
    out += "01";
  } else {
    // The slot decides first: a movement slot gets the macro kind whatever the target is, while
    // the number still comes from the target's own record.
    out += isMovementSlot(slot) ? kKindMacro : kindOf(t);
    appendNumber(out, numbers.of(t));
  }
  out += ' ';
}

void appendSlots(std::string& out, const MouseState& state, const TextNumbers& numbers) {
  for (int slot = 0; slot < kSlotCount; ++slot)
    appendReference(out, state.targets[slot], slot, numbers);
}

void appendTitleLine(std::string& out, const char* title) {
  out += kLineBreak;
  out += " T :";
  // strnlen stops at kMaxTitle, so a title that fills its field without a terminating zero is not
  // read past its end.
  out.append(title, strnlen(title, kMaxTitle));
  out += '\t';
}

void appendKeys(std::string& out, const KeySequence& seq) {
  for (int i = 0; i < seq.keyCount; ++i) encodeTextKey(seq.keys[i], out);
}

void appendMacro(std::string& out, const Macro& macro) {
  appendTitleLine(out, macro.title);
  out += ' ';
  // This counts keys, not bytes: a key that encodeTextKey writes as two bytes still counts as one.
  appendNumber(out, macro.seq.keyCount);
  out += ' ';
  out += kLineBreak;
  // A macro without keys still gets both marks, giving " SS", unlike an option, which leaves the
  // sequence out.
  out += " S";
  appendKeys(out, macro.seq);
  out += 'S';
}

void appendOption(std::string& out, const MenuOption& option, const TextNumbers& numbers) {
  appendTitleLine(out, option.title);
  out += ' ';
  appendNumber(out, option.seq.keyCount);
  out += ' ';
  out += kLineBreak;
  // With no keys nothing is written here, so two line breaks follow each other and the follow
  // target keeps its place on the third line after the title line.
  if (option.seq.keyCount > 0) {
    out += " S";
    appendKeys(out, option.seq);
    out += 'S';
  }
  out += kLineBreak;
  // No target is " U" here, not the " X00 " of a slot; a no-change target still goes out as " X01
  // ".
  if (option.followTarget.isNone()) {
    out += " U";
  } else {
    appendReference(out, option.followTarget, Lt_Btn, numbers);
  }
  out += kLineBreak;
  if (numbers.ownState(option)) {
    // Sensitivities 8 and 16 give " R 8 16 ", and the slots follow on the same line, each with its
    // own leading and trailing space.
    out += " R ";
    appendNumber(out, option.mouseState.xSensitivity);
    out += ' ';
    appendNumber(out, option.mouseState.ySensitivity);
    out += ' ';
    appendSlots(out, option.mouseState, numbers);
  } else {
    out += " U";
  }
}

void appendMenu(std::string& out, const PopupMenu& menu, const TextNumbers& numbers) {
  appendTitleLine(out, menu.title);
  for (int16_t value : {menu.attribute, menu.optionCount, menu.x, menu.y}) {
    out += ' ';
    appendNumber(out, value);
  }
  out += ' ';
  int written = 0;
  // Stops at the end marker or after optionCount options, whichever comes first, so no more
  // options follow than the title line announces.
  for (const MenuOption* o = menu.firstOption;
       o != nullptr && o->next != nullptr && written < menu.optionCount; o = o->next, ++written)
    appendOption(out, *o, numbers);
}

std::string textBytes(const MenuData& doc, const TextNumbers& numbers) {
  std::string out;
  const MouseState& global = doc.globalMouseState;
  // " %d %d " twice: the sensitivities, then the menu and the macro count.
  for (auto [first, second] :
       {std::pair<int16_t, int16_t>{global.xSensitivity, global.ySensitivity},
        std::pair<int16_t, int16_t>{doc.menuCount, doc.macroCount}}) {
    out += ' ';
    appendNumber(out, first);
    out += ' ';
    appendNumber(out, second);
    out += ' ';
  }
  // The global slots close the opening line. The macros come next and the menus last, although the
  // menu count stands before the macro count.
  appendSlots(out, global, numbers);
  int written = 0;
  for (const Macro* m = doc.macros.first;
       m != nullptr && m->next != nullptr && written < doc.macroCount; m = m->next, ++written)
    appendMacro(out, *m);
  for (const PopupMenu* m = doc.menus.first; m != nullptr && m->next != nullptr; m = m->next)
    appendMenu(out, *m, numbers);
  return out;
}

}  // namespace

void encodeTextKey(KeyCode code, std::string& out) {
  // Codes from -129 down take two bytes, 0xFF and then the low byte of code + 128: -200 gives -72,
  // written as FF B8. Other codes are cut to their low byte, so 65 becomes 41.
  if (code <= -129) {
    out += '\xFF';
    out += static_cast<char>((code + 128) & 0xFF);
  } else {
    out += static_cast<char>(code & 0xFF);
  }
}

// Depends on the numbers and marks stored in the records, so they must be current before the call.
std::string menuTextBytes(const MenuData& doc) {
  return textBytes(doc, TextNumbers());
}

std::string menuTextContent(const MenuData& doc) {
  return textBytes(doc, TextNumbers(doc));
}

int writeMenuText(const MenuData& doc, ByteSink& sink) {
  const std::string bytes = menuTextBytes(doc);
  const bool written = sink.write(bytes.data(), static_cast<int>(bytes.size()));
  // Closing is a statement of its own so that it also happens after a failed write. A failure of
  // either one makes the result -1.
  const bool closed = sink.close();
  return written && closed ? 0 : -1;
}

std::string menuTextName(const char* name) {
  // Cuts at the first dot, not the last: "a.b.txt" becomes "a.TMT", and a name without a dot just
  // gains the ending.
  const char* dot = std::strchr(name, '.');
  std::string base = dot != nullptr ? std::string(name, dot) : std::string(name);
  return base + ".TMT";
}

}  // namespace mme
