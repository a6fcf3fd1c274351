#include "formats/menu_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace mme {

namespace {

constexpr const char* kLineBreak = "\n\r";  // line feed first, then carriage return

bool isMovementSlot(int slot) {
  return slot >= Up_Active;
}

char kindOf(const Target& t) {
  if (t.menu() != nullptr) return kKindMenu;
  if (t.macro() != nullptr) return kKindMacro;
  return '0';
}

int numberOf(const Target& t) {
  if (const PopupMenu* m = t.menu()) return m->number;
  if (const Macro* m = t.macro()) return m->number;
  return 0;
}

void appendNumber(std::string& out, long value) {
  out += std::to_string(value);
}

// " X00 ", " X01 ", " X<kind><number> "; a movement slot names a macro, kind 2.
void appendReference(std::string& out, const Target& t, int slot) {
  out += " X";
  if (t.isNone()) {
    out += "00";
  } else if (t.isNoChange()) {
    out += "01";
  } else {
    out += isMovementSlot(slot) ? kKindMacro : kindOf(t);
    appendNumber(out, numberOf(t));
  }
  out += ' ';
}

void appendSlots(std::string& out, const MouseState& state) {
  for (int slot = 0; slot < kSlotCount; ++slot) appendReference(out, state.targets[slot], slot);
}

void appendTitleLine(std::string& out, const char* title) {
  out += kLineBreak;
  out += " T :";
  out.append(title, strnlen(title, kMaxTitle));
  out += '\t';
}

void appendKeys(std::string& out, const KeySequence& seq) {
  for (int i = 0; i < seq.keyCount; ++i) encodeTextKey(seq.keys[i], out);
}

void appendMacro(std::string& out, const Macro& macro) {
  appendTitleLine(out, macro.title);
  out += ' ';
  appendNumber(out, macro.seq.keyCount);
  out += ' ';
  out += kLineBreak;
  out += " S";
  appendKeys(out, macro.seq);
  out += 'S';
}

void appendOption(std::string& out, const MenuOption& option) {
  appendTitleLine(out, option.title);
  out += ' ';
  appendNumber(out, option.seq.keyCount);
  out += ' ';
  out += kLineBreak;
  if (option.seq.keyCount > 0) {
    out += " S";
    appendKeys(out, option.seq);
    out += 'S';
  }
  out += kLineBreak;
  if (option.followTarget.isNone()) {
    out += " U";
  } else {
    appendReference(out, option.followTarget, Lt_Btn);
  }
  out += kLineBreak;
  if (option.ownMouseState == 1) {
    out += " R ";
    appendNumber(out, option.mouseState.xSensitivity);
    out += ' ';
    appendNumber(out, option.mouseState.ySensitivity);
    out += ' ';
    appendSlots(out, option.mouseState);
  } else {
    out += " U";
  }
}

void appendMenu(std::string& out, const PopupMenu& menu) {
  appendTitleLine(out, menu.title);
  for (long value : {menu.attribute, menu.optionCount, menu.x, menu.y}) {
    out += ' ';
    appendNumber(out, value);
  }
  out += ' ';
  int written = 0;
  for (const MenuOption* o = menu.firstOption;
       o != nullptr && o->next != nullptr && written < menu.optionCount; o = o->next, ++written)
    appendOption(out, *o);
}

// The reader's view of the file: a position that never passes the end.
class TextCursor {
 public:
  explicit TextCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t remaining() const { return bytes_.size() - pos_; }
  // The next byte, or -1 at the end.
  int take() { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }

  // Consumes bytes up to and including the next `c`; false at the end.
  bool skipTo(char c) { return skipToAny(std::string_view(&c, 1)) >= 0; }
  int skipToAny(std::string_view set) {
    for (int b = take(); b >= 0; b = take())
      if (set.find(static_cast<char>(b)) != std::string_view::npos) return b;
    return -1;
  }

  // A decimal integer after any white space, as "%d" reads it; false when none stands there.
  bool readNumber(long& value) {
    while (pos_ < bytes_.size() && isWhiteSpace(bytes_[pos_])) ++pos_;
    size_t p = pos_;
    bool negative = false;
    if (p < bytes_.size() && (bytes_[p] == '-' || bytes_[p] == '+')) negative = bytes_[p++] == '-';
    if (p >= bytes_.size() || !isDigit(bytes_[p])) return false;
    long magnitude = 0;
    for (; p < bytes_.size() && isDigit(bytes_[p]); ++p)
      magnitude = std::min(magnitude * 10 + (bytes_[p] - '0'), kSaturated);
    pos_ = p;
    value = negative ? -magnitude : magnitude;
    return true;
  }

 private:
  static constexpr long kSaturated = 1L << 40;  // far outside every field, no overflow
  static bool isWhiteSpace(uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
  static bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

bool fits16(long value) {
  return value >= INT16_MIN && value <= INT16_MAX;
}

// Reads into a 16-bit field; a missing number leaves the field as it was. False when the
// number does not fit.
[[nodiscard]] bool readField(TextCursor& in, int16_t& field) {
  long value = field;
  if (!in.readNumber(value)) return true;
  if (!fits16(value)) return false;
  field = static_cast<int16_t>(value);
  return true;
}

long readCount(TextCursor& in, long current) {
  in.readNumber(current);
  return current;
}

// The bytes up to the next TAB, after the next ':'; a longer title is cut to 25. False
// when the end of the file comes first.
bool readTitle(TextCursor& in, char (&title)[kTitleSize]) {
  if (!in.skipTo(':')) return false;
  int length = 0;
  int b = in.take();
  for (; b >= 0 && b != '\t'; b = in.take())
    if (length < kMaxTitle) title[length++] = static_cast<char>(b);
  title[length] = '\0';
  return b >= 0;
}

std::optional<KeyCode> decodeTextKey(TextCursor& in) {
  int b = in.take();
  if (b < 0) return std::nullopt;
  if (b != 0xFF) return static_cast<KeyCode>(static_cast<int8_t>(b));
  b = in.take();
  if (b < 0) return std::nullopt;
  return static_cast<KeyCode>(static_cast<int8_t>(b) - 128);
}

// Codes neither file can carry faithfully are dropped; the count is the keys kept.
bool keepsKey(KeyCode k) {
  return k != 0 && k != -1 && k >= -255;
}

void readKeys(TextCursor& in, long count, KeySequence& seq) {
  std::vector<KeyCode> kept;
  kept.reserve(static_cast<size_t>(std::min<long>(count, static_cast<long>(in.remaining()))));
  for (long i = 0; i < count; ++i) {
    const std::optional<KeyCode> k = decodeTextKey(in);
    if (!k) break;
    if (keepsKey(*k)) kept.push_back(*k);
  }
  seq.clear();
  if (kept.empty()) return;
  seq.reserve(static_cast<int>(kept.size()) / 24 * 24 + 24);
  std::copy(kept.begin(), kept.end(), seq.keys.get());
  seq.keyCount = static_cast<int16_t>(kept.size());
}

[[nodiscard]] bool readKeyCount(TextCursor& in, long& count) {
  count = readCount(in, 0);
  return count >= 0 && count <= kMaxFileKeyCount;
}

struct SlotRule {
  bool keepsNoChange;  // only an option's own mouse state can show and encode it
  bool macroOnly;      // the movement slots
};

Target applySlotRule(Target t, SlotRule rule) {
  if (t.isNoChange() && !rule.keepsNoChange) return Target();
  if (rule.macroOnly && t.menu() != nullptr) return Target();
  return t;
}

// The rest of a reference field after its X: the kind byte and the number. Nothing is set
// unless both are there.
bool readReferenceAfterX(TextCursor& in, const TargetIndex& index, SlotRule rule, Target& target,
                         char* kind) {
  const int kindByte = in.take();
  long number = 0;
  if (kindByte < 0 || !in.readNumber(number)) return false;
  target = applySlotRule(resolveTarget(index, kindByte, number), rule);
  if (kind != nullptr) *kind = kindOf(target);
  return true;
}

void readSlots(TextCursor& in, const TargetIndex& index, MouseState& state, bool own) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SlotRule rule{own, isMovementSlot(slot)};
    if (!in.skipTo('X')) return;
    readReferenceAfterX(in, index, rule, state.targets[slot],
                        isMovementSlot(slot) ? nullptr : &state.kinds[slot]);
  }
}

template <class Record>
std::vector<Record*> buildSkeleton(RecordList<Record>& list, long count) {
  std::vector<Record*> records;
  records.reserve(static_cast<size_t>(count) + 1);
  for (long i = 0; i <= count; ++i) {
    auto* r = new Record{};
    if (!records.empty()) {
      r->prev = records.back();
      records.back()->next = r;
    }
    records.push_back(r);
  }
  list.first = records.front();
  list.last = records.back();
  records.pop_back();  // the empty last record is nobody's target
  return records;
}

void replaceMacros(MenuData& doc, TargetIndex& index, long count) {
  for (Macro* m = doc.macros.first; m != nullptr;) {
    Macro* next = m->next;
    delete m;
    m = next;
  }
  index.macros = buildSkeleton(doc.macros, count);
  doc.macroCount = static_cast<int16_t>(count);
  // The movement slots named the dropped macros; they name the same places in the new list.
  for (int slot = Up_Active; slot <= Rt_Active; ++slot)
    doc.globalMouseState.targets[slot] = index.macros[static_cast<size_t>(slot - Up_Active)];
}

void replaceMenus(MenuData& doc, TargetIndex& index, long count) {
  for (PopupMenu* m = doc.menus.first; m != nullptr;) {
    PopupMenu* next = m->next;
    freeOptions(m->firstOption);
    delete m;
    m = next;
  }
  index.menus = buildSkeleton(doc.menus, count);
  doc.menuCount = static_cast<int16_t>(count);
}

bool readMacro(TextCursor& in, Macro& macro) {
  long count = 0;
  if (!readTitle(in, macro.title) || !readKeyCount(in, count)) return false;
  in.skipTo('S');
  if (count > 0) readKeys(in, count, macro.seq);
  return true;
}

// Pixels per mickey: the editor enters 0 to 32767 only, and the panel shows five cells.
bool validSensitivities(const MouseState& state) {
  return state.xSensitivity >= 0 && state.ySensitivity >= 0;
}

bool readOption(TextCursor& in, const TargetIndex& index, MenuOption& option) {
  readTitle(in, option.title);  // an end of file here leaves the rest as it is
  long count = 0;
  if (!readKeyCount(in, count)) return false;
  if (count > 0) {
    in.skipTo('S');
    readKeys(in, count, option.seq);
  }
  if (in.skipToAny("XU^") == 'X' &&
      readReferenceAfterX(in, index, SlotRule{false, false}, option.followTarget, nullptr))
    option.followKind = option.followTarget.isNone() ? 0 : kindOf(option.followTarget);
  if (in.skipToAny("RU^") != 'R') {
    option.ownMouseState = 0xFF;
    return true;
  }
  option.ownMouseState = 1;
  if (!readField(in, option.mouseState.xSensitivity) ||
      !readField(in, option.mouseState.ySensitivity))
    return false;
  if (!validSensitivities(option.mouseState)) return false;
  readSlots(in, index, option.mouseState, true);
  return true;
}

void buildOptionList(PopupMenu& menu) {
  MenuOption* last = menu.firstOption = newOption();
  for (int i = 0; i < menu.optionCount; ++i) {
    MenuOption* fresh = newOption();
    fresh->prev = last;
    last->next = fresh;
    last = fresh;
  }
}

bool readMenu(TextCursor& in, const TargetIndex& index, PopupMenu& menu) {
  if (!readTitle(in, menu.title)) return false;
  for (int16_t* field : {&menu.attribute, &menu.optionCount, &menu.x, &menu.y})
    if (!readField(in, *field)) return false;
  if (menu.attribute < 0 || menu.attribute > 255) return false;
  if (menu.optionCount < 0 || menu.optionCount > kMaxOptions) return false;
  buildOptionList(menu);
  menu.popupWidth = static_cast<int16_t>(strnlen(menu.title, kMaxTitle));
  for (MenuOption* o = menu.firstOption; o->next != nullptr; o = o->next) {
    if (!readOption(in, index, *o)) return false;
    menu.popupWidth = std::max(menu.popupWidth, static_cast<int16_t>(strnlen(o->title, kMaxTitle)));
  }
  return true;
}

bool readDocument(TextCursor& in, MenuData& doc) {
  MouseState& global = doc.globalMouseState;
  if (!readField(in, global.xSensitivity) || !readField(in, global.ySensitivity)) return false;
  if (!validSensitivities(global)) return false;
  const long menus = readCount(in, doc.menuCount);
  const long macros = readCount(in, doc.macroCount);
  if (menus < 0 || menus > INT16_MAX || macros > INT16_MAX) return false;
  // The four reserved macros can never be erased, so a file always holds them (and a
  // file without menus and macros is refused with them).
  if (macros < kReservedMacros) return false;
  // Every macro and menu entry takes at least its ':' and its TAB: a file too short for
  // its counts is refused before anything is allocated for them.
  if (static_cast<size_t>(2 * (menus + macros)) > in.remaining()) return false;

  TargetIndex index;
  replaceMacros(doc, index, macros);
  if (menus > 0) replaceMenus(doc, index, menus);
  readSlots(in, index, global, false);
  for (Macro* m : index.macros)
    if (!readMacro(in, *m)) return false;
  for (PopupMenu* m : index.menus)
    if (!readMenu(in, index, *m)) return false;
  return true;
}

}  // namespace

void encodeTextKey(KeyCode code, std::string& out) {
  if (code <= -129) {
    out += '\xFF';
    out += static_cast<char>((code + 128) & 0xFF);
  } else {
    out += static_cast<char>(code & 0xFF);
  }
}

std::string menuTextBytes(const MenuData& doc) {
  std::string out;
  const MouseState& global = doc.globalMouseState;
  // " %d %d " twice: the sensitivities, then the menu and the macro count.
  for (auto [first, second] : {std::pair<long, long>{global.xSensitivity, global.ySensitivity},
                               std::pair<long, long>{doc.menuCount, doc.macroCount}}) {
    out += ' ';
    appendNumber(out, first);
    out += ' ';
    appendNumber(out, second);
    out += ' ';
  }
  appendSlots(out, global);
  int written = 0;
  for (const Macro* m = doc.macros.first;
       m != nullptr && m->next != nullptr && written < doc.macroCount; m = m->next, ++written)
    appendMacro(out, *m);
  for (const PopupMenu* m = doc.menus.first; m != nullptr && m->next != nullptr; m = m->next)
    appendMenu(out, *m);
  return out;
}

int writeMenuText(const MenuData& doc, ByteSink& sink) {
  const std::string bytes = menuTextBytes(doc);
  const bool written = sink.write(bytes.data(), static_cast<int>(bytes.size()));
  const bool closed = sink.close();
  return written && closed ? 0 : -1;
}

std::string menuTextName(const char* name) {
  const char* dot = std::strchr(name, '.');
  std::string base = dot != nullptr ? std::string(name, dot) : std::string(name);
  return base + ".TMT";
}

Target resolveTarget(const TargetIndex& index, int kind, long number) {
  // A kind the file format does not know names nothing, whatever its number.
  if (kind != '0' && kind != kKindMenu && kind != kKindMacro) return Target();
  if ((kind == '0' && number == 1) || number == -1) return Target::noChange();
  if (kind == '0' || number == 0) return Target();
  if (kind == kKindMenu && number >= 1 && static_cast<size_t>(number) <= index.menus.size())
    return index.menus[static_cast<size_t>(number - 1)];
  if (kind == kKindMacro && number >= 1 && static_cast<size_t>(number) <= index.macros.size())
    return index.macros[static_cast<size_t>(number - 1)];
  return Target();
}

int readMenuText(MenuData& doc, std::span<const uint8_t> bytes, FormatReporter& reporter) {
  reporter.note(kDiskIo);
  TextCursor in(bytes);
  if (readDocument(in, doc)) return 0;
  reporter.fail(kTextFileError);
  return -1;
}

}  // namespace mme
