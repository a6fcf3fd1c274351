/*
 * Turns the parsed statements of a menu source into the linked records of a document. The work
 * goes in passes: the old records are freed, each macro and menu is created, and only then are the
 * mouse slots and options filled in, so a reference may name a record that stands later in the
 * source. References are looked up by number in the lists of created records, or by title in
 * sorted indexes over the source. The first one that cannot be resolved ends the build with a
 * thrown ReadFailure.
 */
#include "formats/source_resolver.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/menu_source.h"
#include "formats/target_kinds.h"

namespace mme::source {

namespace {

// The records of one kind by title, sorted, for a binary search; equal titles in order.
class TitleIndex {
 public:
  // The entries hold views into the records' own title arrays, so the vector must neither change
  // nor go away while the index is in use.
  template <class Record>
  explicit TitleIndex(const std::vector<Record>& records) {
    entries_.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) entries_.emplace_back(records[i].title.view(), i);
    // Pairs compare by title and then by record number, which keeps equal titles in source order.
    std::sort(entries_.begin(), entries_.end());
  }
  // The records titled `title`: [first, last) of the entries.
  std::pair<size_t, size_t> find(std::string_view title) const {
    const auto first =
        std::lower_bound(entries_.begin(), entries_.end(), title,
                         [](const Entry& e, std::string_view t) { return e.first < t; });
    // For the titles A, B, B, looking up B gives [1, 3); looking up C gives the empty range [3,
    // 3).
    auto last = first;
    while (last != entries_.end() && last->first == title) ++last;
    return {static_cast<size_t>(first - entries_.begin()),
            static_cast<size_t>(last - entries_.begin())};
  }
  size_t record(size_t entry) const { return entries_[entry].second; }

 private:
  using Entry = std::pair<std::string_view, size_t>;
  std::vector<Entry> entries_;
};

// The records of the built document, and the references resolved against the source.
class DocumentBuilder {
 public:
  DocumentBuilder(const SourceDocument& source, MenuData& doc)
      : source_(source), doc_(doc), menuTitles_(source.menus), macroTitles_(source.macros) {}

  void build() {
    freeDocumentRecords(doc_);
    // The list starts as a single empty record that is both first and last.
    doc_.macros.first = doc_.macros.last = new Macro{};
    macros_.reserve(source_.macros.size());
    for (const SourceMacro& m : source_.macros) {
      // The keys go into the record that is last before the append.
      setKeys(doc_.macros.last->seq, m.keys);
      macros_.push_back(appendMacro(doc_, m.title.text));
    }
    doc_.menus.first = doc_.menus.last = new PopupMenu{};
    menus_.reserve(source_.menus.size());
    for (const SourceMenu& m : source_.menus) {
      PopupMenu* menu = appendMenu(doc_, m.title.text);
      menu->x = m.x;
      menu->y = m.y;
      menu->attribute = m.attribute;
      menus_.push_back(menu);
    }
    // From here on references are resolved, which needs macros_ and menus_ complete.
    globalState();
    for (size_t i = 0; i < source_.menus.size(); ++i) options(source_.menus[i], *menus_[i]);
  }

 private:
  void setKeys(KeySequence& seq, KeyRun run) const {
    seq.clear();
    if (run.count == 0) return;
    // Room is reserved in steps of 24, with at least one place to spare: 23 keys reserve 24, and
    // 24 keys reserve 48.
    seq.reserve(static_cast<int>(run.count) / 24 * 24 + 24);
    const auto first = source_.keys.begin() + run.first;
    std::copy(first, first + run.count, seq.keys.get());
    seq.keyCount = static_cast<int16_t>(run.count);
  }

  // Gives an index into menus_ or macros_. Numbers count from 1, so number 1 is index 0, and with
  // two menus number 3 is an error.
  size_t resolve(const Reference& ref) const {
    const bool menu = ref.kind == TargetKind::Menu;
    const char* kind = menu ? "menu" : "macro";
    const size_t count = menu ? menus_.size() : macros_.size();
    if (ref.number > 0) {
      // Compared in 64 bits: a 32-bit size_t would wrap a saturated number into the list.
      if (ref.number > static_cast<int64_t>(count))
        fail(ref.at, std::string("there is no ") + kind + " " + std::string(ref.written) +
                         " (the source has " + std::to_string(count) + ")");
      return static_cast<size_t>(ref.number - 1);
    }
    const TitleIndex& titles = menu ? menuTitles_ : macroTitles_;
    const auto [first, last] = titles.find(ref.title.view());
    if (first == last)
      fail(ref.at, std::string("there is no ") + kind + " titled " + quotedTitle(ref.title.view()));
    // A shared title is an error only when a reference uses it; the records themselves may have
    // equal titles.
    if (first + 1 != last)
      fail(ref.at, std::string("more than one ") + kind + " is titled " +
                       quotedTitle(ref.title.view()) + "; refer to it by number");
    return titles.record(first);
  }

  // `unset` is what a slot without a statement becomes, and each caller passes its own default.
  Target target(const SlotSetting& s, Target unset) const {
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
    const Reference& ref = source_.references[s.reference];
    const size_t i = resolve(ref);
    return ref.kind == TargetKind::Menu ? Target(menus_[i]) : Target(macros_[i]);
  }

  void globalState() {
    MouseState& global = doc_.globalMouseState;
    // The reset comes first because a slot the source leaves unset keeps the target found here.
    resetGlobalMouseState(doc_);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      global.targets[slot] = target(source_.slots[slot], global.targets[slot]);
      // Kinds are stored for the button slots only; movement slots have none.
      if (!isMovementSlot(slot)) global.kinds[slot] = kindOf(global.targets[slot]);
    }
    if (source_.sensitivity)
      std::tie(global.xSensitivity, global.ySensitivity) = *source_.sensitivity;
  }

  void options(const SourceMenu& source, PopupMenu& menu) const {
    for (uint32_t k = 0; k < source.optionCount; ++k) {
      const SourceOption& o = source_.options[source.firstOption + k];
      // Linked first: the document owns it even when a reference below is an error.
      MenuOption* option = appendOption(menu, o.title.text);
      setKeys(option->seq, o.keys);
      option->followTarget = target(o.follow, Target());
      // No follow action is stored as a zero byte, not as the character '0' that kindOf gives for
      // none.
      option->followKind = option->followTarget.isNone() ? char{0} : kindOf(option->followTarget);
      MouseState& state = option->mouseState;
      for (int slot = 0; slot < kSlotCount; ++slot) {
        // An option's unset slot means no change, unlike an unset global slot, which keeps its
        // reset value.
        state.targets[slot] = target(o.slots[slot], Target::noChange());
        if (!isMovementSlot(slot)) state.kinds[slot] = kindOf(state.targets[slot]);
      }
      if (o.sensitivity) std::tie(state.xSensitivity, state.ySensitivity) = *o.sensitivity;
      // Must follow the sensitivity and the slots, which it examines.
      option->ownMouseState = hasOwnState(*option) ? 1 : 0;
      const auto width = static_cast<int16_t>(strnlen(option->title, kMaxTitle));
      // The pop-up grows to its longest option title, counted in code page 437 bytes, one per
      // character.
      if (width > menu.popupWidth) menu.popupWidth = width;
    }
  }

  // An explicit "none" counts as an own state, since it differs from no change.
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
  const TitleIndex menuTitles_, macroTitles_;
};

}  // namespace

// Both counts are checked before the build touches `doc`. A bad reference shows only during the
// build, when the old records are already gone.
void buildDocument(const SourceDocument& source, MenuData& doc, Position end) {
  if (source.macros.size() < static_cast<size_t>(kReservedMacros))
    fail(end, "the first four macros are reserved and must be there; the source has " +
                  std::to_string(source.macros.size()));
  if (source.macros.size() > INT16_MAX || source.menus.size() > INT16_MAX)
    fail(end, "more than 32767 menus or macros");
  DocumentBuilder(source, doc).build();
}

}  // namespace mme::source
