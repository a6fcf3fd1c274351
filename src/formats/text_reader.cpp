// The menu text file read: Load's reader, every correction and guess told to the observer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/menu_text.h"
#include "formats/target_kinds.h"

namespace mme {

namespace {

// What a notice calls the record it is about ("option 3 of menu 2"), put into words only
// when a notice is raised: a read without one builds no text.
struct RecordName {
  const char* word;
  int number = 0;                  // none when 0
  const RecordName* of = nullptr;  // the record this one belongs to
  std::string text() const {
    std::string out = word;
    if (number != 0) out += ' ' + std::to_string(number);
    if (of != nullptr) out += " of " + of->text();
    return out;
  }
};

// The reader's view of the file: a position that never passes the end, and the observer
// that hears what the read corrects or guesses.
class TextCursor {
 public:
  TextCursor(std::span<const uint8_t> bytes, TextReadObserver* observer)
      : bytes_(bytes), observer_(observer) {}

  size_t remaining() const { return bytes_.size() - pos_; }
  size_t position() const { return pos_; }
  bool observed() const { return observer_ != nullptr; }
  // Once the end of the file is noticed, what goes unread after it says nothing new.
  void notice(size_t at, std::string what) {
    if (observer_ == nullptr || endNoticed_) return;
    endNoticed_ = at >= bytes_.size();
    observer_->notice({at, std::move(what)});
  }
  // The next byte, or -1 at the end.
  int take() { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }
  int peek() const { return pos_ < bytes_.size() ? bytes_[pos_] : -1; }
  // The offset of the next byte that is not white space, or the size of the file.
  size_t nextNonWhiteSpace() const {
    size_t at = pos_;
    while (at < bytes_.size() && isWhiteSpace(bytes_[at])) ++at;
    return at;
  }

  // Consumes bytes up to and including the next `c`; false at the end.
  bool skipTo(char c) { return skipToAny(std::string_view(&c, 1)) >= 0; }
  int skipToAny(std::string_view set) {
    for (int b = take(); b >= 0; b = take())
      if (set.find(static_cast<char>(b)) != std::string_view::npos) return b;
    return -1;
  }
  // The same where the writer puts a line break before the marker: a break that is not
  // LF CR is noticed.
  int skipToAnyAfterLineEnd(std::string_view set) {
    // Blanks that a number's read passed over belong to the gap before the marker.
    const size_t from = pos_ == blanksTo_ ? blanksFrom_ : pos_;
    const int found = skipToAny(set);
    if (observed() && found >= 0) checkLineEnd(from, pos_ - 1);
    return found;
  }
  bool skipToAfterLineEnd(char c) { return skipToAnyAfterLineEnd(std::string_view(&c, 1)) >= 0; }

  // A number that runs into bytes other than white space ("3O" for 30) leaves them to the
  // next read, which fails there.
  struct NumberRead {
    size_t at;
    std::string name;
    int64_t value;
  };
  void numberRead(size_t at, const char* name, int64_t value) {
    if (pos_ < bytes_.size() && !isWhiteSpace(bytes_[pos_])) runInto_ = {pos_, {at, name, value}};
  }
  // After a read that found no number: the number that ran into the bytes here, if one did.
  const NumberRead* numberRunningIntoHere() const {
    return runInto_ && runInto_->first == pos_ ? &runInto_->second : nullptr;
  }
  // Every read after it fails at the same bytes: true for the first, which tells of them.
  bool firstToFailHere() {
    const bool first = failedAt_ != pos_;
    failedAt_ = pos_;
    return first;
  }

  // A decimal integer after any white space, as "%d" reads it; false when none stands there.
  bool readNumber(int64_t& value) {
    blanksFrom_ = pos_;
    numberText_ = {};
    while (pos_ < bytes_.size() && isWhiteSpace(bytes_[pos_])) ++pos_;
    blanksTo_ = pos_;
    size_t p = pos_;
    bool negative = false;
    if (p < bytes_.size() && (bytes_[p] == '-' || bytes_[p] == '+')) negative = bytes_[p++] == '-';
    if (p >= bytes_.size() || !isDigit(bytes_[p])) return false;
    int64_t magnitude = 0;
    for (; p < bytes_.size() && isDigit(bytes_[p]); ++p)
      magnitude = std::min<int64_t>(magnitude * 10 + (bytes_[p] - '0'), kSaturated);
    numberText_ = bytes_.subspan(pos_, p - pos_);
    pos_ = p;
    value = negative ? -magnitude : magnitude;
    return true;
  }
  // The last number read as the file writes it, which saturation does not change; `value`
  // when the last read found none.
  std::string written(int64_t value) const {
    if (numberText_.empty()) return std::to_string(value);
    return {numberText_.begin(), numberText_.end()};
  }

 private:
  static constexpr int64_t kSaturated = int64_t{1} << 40;  // far outside every field, no overflow
  static bool isWhiteSpace(uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
  static bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

  // The bytes [from, to) hold one line break or more, each LF then CR.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the two ends of a range
  void checkLineEnd(size_t from, size_t to) {
    bool sawBreak = false;
    for (size_t i = from; i < to; ++i) {
      const uint8_t b = bytes_[i];
      if (b == '\n' && i + 1 < to && bytes_[i + 1] == '\r') {
        sawBreak = true;
        ++i;
      } else if (b == '\r' && i + 1 < to && bytes_[i + 1] == '\n') {
        notice(i, "a line end CR LF where the file has LF CR");
        return;
      } else if (b == '\n') {
        notice(i, "a line end LF without its CR");
        return;
      } else if (b == '\r') {
        notice(i, "a CR without the LF before it");
        return;
      }
    }
    if (!sawBreak) notice(to, "no line end LF CR before this field");
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  TextReadObserver* observer_;
  bool endNoticed_ = false;
  size_t blanksFrom_ = 0, blanksTo_ = 0;  // the white space before the last number read
  std::span<const uint8_t> numberText_;   // the sign and digits of the last number read
  std::optional<std::pair<size_t, NumberRead>> runInto_;  // where the last one stopped
  size_t failedAt_ = SIZE_MAX;                            // where a read last found no number
};

// Whether a 1-based number names an entry of a list of `size`; compared in 64 bits, where
// a saturated number cannot wrap as it would in a 32-bit size_t.
bool inList(int64_t number, size_t size) {
  return number >= 1 && number <= static_cast<int64_t>(size);
}

bool fits16(int64_t value) {
  return value >= INT16_MIN && value <= INT16_MAX;
}

// No number where `name` is due; the field `result`s ("keeps 0"). Bytes that are no number
// are blamed once, on the field that holds them: the number before when it ran into them
// ("3O" for 30), not the numbers after it, which cannot be read there.
void noticeNoNumber(TextCursor& in, size_t at, const char* name, const std::string& result) {
  if (!in.firstToFailHere()) return;
  if (const auto* before = in.numberRunningIntoHere()) {
    const std::string value = std::to_string(before->value);
    in.notice(before->at,
              before->name + " " + value + " runs into bytes that are not digits; it reads as " +
                  value + ", and no number after it on its line is read: " + name + " " + result);
  } else {
    in.notice(at, std::string("no number for ") + name + "; it " + result);
  }
}

// Reads into a 16-bit field; a missing number leaves the field as it was. False when the
// number does not fit.
[[nodiscard]] bool readField(TextCursor& in, int16_t& field, const char* name) {
  int64_t value = field;
  const size_t at = in.position();
  if (!in.readNumber(value)) {
    noticeNoNumber(in, at, name, "keeps " + std::to_string(field));
    return true;
  }
  if (!fits16(value)) {
    in.notice(at, std::string(name) + " " + in.written(value) + " does not fit 16 bits");
    return false;
  }
  in.numberRead(at, name, value);
  field = static_cast<int16_t>(value);
  return true;
}

int64_t readCount(TextCursor& in, int64_t current, const char* name) {
  const size_t at = in.position();
  if (in.readNumber(current))
    in.numberRead(at, name, current);
  else
    noticeNoNumber(in, at, name, "reads as " + std::to_string(current));
  return current;
}

// The bytes up to the next TAB, after the next ':'; a longer title is cut to 25. False
// when the end of the file comes first.
bool readTitle(TextCursor& in, char (&title)[kTitleSize], const RecordName& what) {
  if (!in.skipToAfterLineEnd(':')) return false;
  const size_t at = in.position();
  int length = 0;
  int total = 0;
  int b = in.take();
  for (; b >= 0 && b != '\t'; b = in.take(), ++total)
    if (length < kMaxTitle) title[length++] = static_cast<char>(b);
  title[length] = '\0';
  if (total > kMaxTitle)
    in.notice(at, "the title of " + what.text() + " has " + std::to_string(total) +
                      " characters; it is cut to 25");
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

void readKeys(TextCursor& in, int64_t count, KeySequence& seq, const RecordName& what) {
  std::vector<KeyCode> kept;
  kept.reserve(static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(in.remaining()))));
  for (int64_t i = 0; i < count; ++i) {
    const size_t at = in.position();
    const std::optional<KeyCode> k = decodeTextKey(in);
    if (!k) {
      in.notice(at, "the file ends inside the keys of " + what.text() + ": " + std::to_string(i) +
                        " of " + std::to_string(count) + " keys read");
      break;
    }
    if (keepsKey(*k)) {
      kept.push_back(*k);
    } else {
      in.notice(at, "key code " + std::to_string(*k) + " of " + what.text() + " is dropped");
    }
  }
  seq.clear();
  if (kept.empty()) return;
  seq.reserve(static_cast<int>(kept.size()) / 24 * 24 + 24);
  std::copy(kept.begin(), kept.end(), seq.keys.get());
  seq.keyCount = static_cast<int16_t>(kept.size());
}

// The writer closes key data with 'S', which the next skip passes over anyway. Another byte
// there means that the count and the keys disagree: the keys ran into the next field.
void closeKeys(TextCursor& in, const RecordName& what) {
  if (in.peek() == 'S') {
    in.take();
  } else if (in.peek() >= 0) {
    in.notice(in.position(), "the key data of " + what.text() +
                                 " does not end with S here: its key count does not match its "
                                 "keys");
  }
}

[[nodiscard]] bool readKeyCount(TextCursor& in, int64_t& count, const RecordName& what) {
  const size_t at = in.position();
  count = readCount(in, 0, "a key count");
  if (count >= 0 && count <= kMaxFileKeyCount) return true;
  in.notice(at, "key count " + in.written(count) + " of " + what.text() + " is outside 0 to 32759");
  return false;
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

std::string describeTarget(const Target& t) {
  if (t.isNone()) return "none";
  if (t.isNoChange()) return "no change";
  return t.menu() != nullptr ? "a menu" : "a macro";
}

// A reference field other than the writer's " X00 ", " X01 " (where no change is kept) and
// " X1n "/" X2n " with n in its list reads as something the file did not plainly say.
void checkReference(TextCursor& in, size_t at, const TargetIndex& index, int kind, int64_t number,
                    SlotRule rule, const Target& result, const RecordName& what) {
  const bool plain = (kind == '0' && number == 0) ||
                     (kind == '0' && number == 1 && rule.keepsNoChange) ||
                     (kind == kKindMenu && !rule.macroOnly && inList(number, index.menus.size())) ||
                     (kind == kKindMacro && inList(number, index.macros.size()));
  if (plain) return;
  std::string field = "X";
  field += kind >= 0x20 && kind < 0x7F ? static_cast<char>(kind) : '?';
  in.notice(
      at, what.text() + ": " + field + in.written(number) + " reads as " + describeTarget(result));
}

// The rest of a reference field after its X: the kind byte and the number. Nothing is set
// unless both are there.
bool readReferenceAfterX(TextCursor& in, const TargetIndex& index, SlotRule rule, Target& target,
                         char* kind, const RecordName& what) {
  const size_t at = in.position() - 1;
  const int kindByte = in.take();
  int64_t number = 0;
  if (kindByte < 0 || !in.readNumber(number)) {
    in.notice(at, what.text() + " has no kind and number; it keeps " + describeTarget(target));
    return false;
  }
  target = applySlotRule(resolveTarget(index, kindByte, number), rule);
  if (in.observed()) checkReference(in, at, index, kindByte, number, rule, target, what);
  if (kind != nullptr) *kind = kindOf(target);
  return true;
}

void readSlots(TextCursor& in, const TargetIndex& index, MouseState& state, bool own,
               const RecordName& what) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SlotRule rule{own, isMovementSlot(slot)};
    const RecordName name{kSlotNames[slot], 0, &what};
    if (!in.skipTo('X')) {
      in.notice(in.position(), "the file ends before " + name.text());
      return;
    }
    readReferenceAfterX(in, index, rule, state.targets[slot],
                        isMovementSlot(slot) ? nullptr : &state.kinds[slot], name);
  }
}

template <class Record>
std::vector<Record*> buildSkeleton(RecordList<Record>& list, int16_t count) {
  std::vector<Record*> records;
  records.reserve(static_cast<size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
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

void replaceMacros(MenuData& doc, TargetIndex& index, int16_t count) {
  for (Macro* m = doc.macros.first; m != nullptr;) {
    Macro* next = m->next;
    delete m;
    m = next;
  }
  index.macros = buildSkeleton(doc.macros, count);
  doc.macroCount = count;
  // The movement slots named the dropped macros; they name the same places in the new list.
  for (int slot = Up_Active; slot <= Rt_Active; ++slot)
    doc.globalMouseState.targets[slot] = index.macros[static_cast<size_t>(slot - Up_Active)];
}

void replaceMenus(MenuData& doc, TargetIndex& index, int16_t count) {
  for (PopupMenu* m = doc.menus.first; m != nullptr;) {
    PopupMenu* next = m->next;
    freeOptions(m->firstOption);
    delete m;
    m = next;
  }
  index.menus = buildSkeleton(doc.menus, count);
  doc.menuCount = count;
}

bool readMacro(TextCursor& in, Macro& macro, const RecordName& what) {
  int64_t count = 0;
  if (!readTitle(in, macro.title, what)) {
    in.notice(in.position(), "the file ends where the title of " + what.text() + " is due");
    return false;
  }
  if (!readKeyCount(in, count, what)) return false;
  in.skipToAfterLineEnd('S');
  if (count > 0) readKeys(in, count, macro.seq, what);
  closeKeys(in, what);
  return true;
}

// Pixels per mickey: the editor enters 0 to 32767 only, and the panel shows five cells.
bool validSensitivities(TextCursor& in, size_t at, const MouseState& state) {
  if (state.xSensitivity >= 0 && state.ySensitivity >= 0) return true;
  in.notice(at, "a negative sensitivity");
  return false;
}

bool readOwnMouseState(TextCursor& in, const TargetIndex& index, MenuOption& option,
                       const RecordName& what) {
  const size_t at = in.position();
  if (!readField(in, option.mouseState.xSensitivity, "an X sensitivity") ||
      !readField(in, option.mouseState.ySensitivity, "a Y sensitivity"))
    return false;
  if (!validSensitivities(in, at, option.mouseState)) return false;
  readSlots(in, index, option.mouseState, true, what);
  return true;
}

bool readOption(TextCursor& in, const TargetIndex& index, MenuOption& option,
                const RecordName& what) {
  // An end of file here leaves the rest as it is.
  if (!readTitle(in, option.title, what))
    in.notice(in.position(), "the file ends inside " + what.text() + "; the rest is left as it is");
  int64_t count = 0;
  if (!readKeyCount(in, count, what)) return false;
  if (count > 0) {
    in.skipToAfterLineEnd('S');
    readKeys(in, count, option.seq, what);
    closeKeys(in, what);
  }
  const int follow = in.skipToAnyAfterLineEnd("XU^");
  if (follow == 'X' && readReferenceAfterX(in, index, SlotRule{false, false}, option.followTarget,
                                           nullptr, RecordName{"the follow action", 0, &what}))
    option.followKind = option.followTarget.isNone() ? char{0} : kindOf(option.followTarget);
  const int own = in.skipToAnyAfterLineEnd("RU^");
  if (own != 'R') {
    if (in.observed() && (follow < 0 || own < 0))
      in.notice(in.position(),
                "the file ends inside " + what.text() + "; the rest is left as it is");
    option.ownMouseState = 0xFF;
    return true;
  }
  option.ownMouseState = 1;
  return readOwnMouseState(in, index, option, RecordName{"the own mouse state", 0, &what});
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

// The layout pass of a save keeps every pop-up on the screen; a position it would change
// is noticed at the menu's numbers.
void checkMenuLocation(TextCursor& in, size_t at, const PopupMenu& menu, const RecordName& what) {
  PopupMenu probe;
  probe.x = menu.x;
  probe.y = menu.y;
  probe.popupWidth = menu.popupWidth;
  probe.optionCount = menu.optionCount;
  clampMenuLocation(probe);
  if (probe.x != menu.x || probe.y != menu.y)
    in.notice(at, "the pop-up of " + what.text() + " at column " + std::to_string(menu.x) +
                      ", row " + std::to_string(menu.y) + " is moved to column " +
                      std::to_string(probe.x) + ", row " + std::to_string(probe.y) +
                      " to stay on the screen");
}

bool readMenu(TextCursor& in, const TargetIndex& index, PopupMenu& menu, const RecordName& what) {
  if (!readTitle(in, menu.title, what)) {
    in.notice(in.position(), "the file ends where the title of " + what.text() + " is due");
    return false;
  }
  const size_t numbers = in.position();
  const char* names[] = {"the attribute", "the option count", "the column", "the row"};
  int field = 0;
  for (int16_t* value : {&menu.attribute, &menu.optionCount, &menu.x, &menu.y})
    if (!readField(in, *value, names[field++])) return false;
  if (menu.attribute < 0 || menu.attribute > 255) {
    in.notice(numbers, "attribute " + std::to_string(menu.attribute) + " of " + what.text() +
                           " is outside 0 to 255");
    return false;
  }
  if (menu.optionCount < 0 || menu.optionCount > kMaxOptions) {
    in.notice(numbers, "option count " + std::to_string(menu.optionCount) + " of " + what.text() +
                           " is outside 0 to 20");
    return false;
  }
  buildOptionList(menu);
  menu.popupWidth = static_cast<int16_t>(strnlen(menu.title, kMaxTitle));
  int number = 1;
  for (MenuOption* o = menu.firstOption; o->next != nullptr; o = o->next, ++number) {
    if (!readOption(in, index, *o, RecordName{"option", number, &what})) return false;
    menu.popupWidth = std::max(menu.popupWidth, static_cast<int16_t>(strnlen(o->title, kMaxTitle)));
  }
  if (in.observed()) checkMenuLocation(in, numbers, menu, what);
  return true;
}

bool readDocument(TextCursor& in, MenuData& doc) {
  MouseState& global = doc.globalMouseState;
  if (!readField(in, global.xSensitivity, "the X sensitivity") ||
      !readField(in, global.ySensitivity, "the Y sensitivity"))
    return false;
  if (!validSensitivities(in, 0, global)) return false;
  const size_t counts = in.position();
  const int64_t menus = readCount(in, doc.menuCount, "the menu count");
  const int64_t macros = readCount(in, doc.macroCount, "the macro count");
  const std::string macrosWritten = in.written(macros);
  if (menus < 0 || menus > INT16_MAX || macros > INT16_MAX) {
    in.notice(counts, "a count outside 0 to 32767");
    return false;
  }
  // The four reserved macros can never be erased, so a file always holds them (and a
  // file without menus and macros is refused with them).
  if (macros < kReservedMacros) {
    in.notice(counts, "the file holds " + macrosWritten +
                          " macros; the four reserved ones are always there");
    return false;
  }
  // Every macro and menu entry takes at least its ':' and its TAB: a file too short for
  // its counts is refused before anything is allocated for them.
  if (static_cast<size_t>(2 * (menus + macros)) > in.remaining()) {
    in.notice(counts, "the file is too short for " + std::to_string(menus) + " menus and " +
                          std::to_string(macros) + " macros");
    return false;
  }

  TargetIndex index;
  replaceMacros(doc, index, static_cast<int16_t>(macros));
  if (menus > 0) replaceMenus(doc, index, static_cast<int16_t>(menus));
  readSlots(in, index, global, false, RecordName{"the global mouse state"});
  int number = 1;
  for (Macro* m : index.macros)
    if (!readMacro(in, *m, RecordName{"macro", number++})) return false;
  number = 1;
  for (PopupMenu* m : index.menus)
    if (!readMenu(in, index, *m, RecordName{"menu", number++})) return false;
  if (in.observed()) {
    // The writer ends with the blank after the last number; anything else there is unread.
    const size_t rest = in.nextNonWhiteSpace();
    if (rest < in.position() + in.remaining())
      in.notice(rest, "the bytes after the last entry are not read");
  }
  return true;
}

}  // namespace

Target resolveTarget(const TargetIndex& index, int kind, int64_t number) {
  // A kind the file format does not know names nothing, whatever its number.
  if (kind != '0' && kind != kKindMenu && kind != kKindMacro) return Target();
  if ((kind == '0' && number == 1) || number == -1) return Target::noChange();
  if (kind == '0' || number == 0) return Target();
  if (kind == kKindMenu && inList(number, index.menus.size()))
    return index.menus[static_cast<size_t>(number - 1)];
  if (kind == kKindMacro && inList(number, index.macros.size()))
    return index.macros[static_cast<size_t>(number - 1)];
  return Target();
}

int readMenuText(MenuData& doc, std::span<const uint8_t> bytes, FormatReporter& reporter,
                 TextReadObserver* observer) {
  reporter.note(kDiskIo);
  TextCursor in(bytes, observer);
  if (readDocument(in, doc)) return 0;
  reporter.fail(kTextFileError);
  return -1;
}

}  // namespace mme
