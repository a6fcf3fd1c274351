#include "formats/source_resolver.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/menu_source.h"

namespace mme::source {

namespace {

bool isMovementSlot(int slot) {
  return slot >= Up_Active;
}

// The records of the built document, and the references resolved against the source.
class DocumentBuilder {
 public:
  DocumentBuilder(const SourceDocument& source, MenuData& doc) : source_(source), doc_(doc) {}

  void build(Position end) {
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
    for (size_t i = 0; i < source_.menus.size(); ++i) options(source_.menus[i], *menus_[i]);
  }

 private:
  template <class Record>
  static void index(const std::vector<Record>& records,
                    std::multimap<std::string, size_t>& titles) {
    for (size_t i = 0; i < records.size(); ++i) titles.emplace(records[i].title, i);
  }

  static void setKeys(KeySequence& seq, const std::vector<KeyCode>& keys) {
    seq.clear();
    if (keys.empty()) return;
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
        fail(ref.at, std::string("there is no ") + kind + " " + ref.written +
                         " (the source has " + std::to_string(count) + ")");
      return static_cast<size_t>(ref.number - 1);
    }
    const auto& titles = menu ? menuTitles_ : macroTitles_;
    const auto [first, last] = titles.equal_range(ref.title);
    if (first == last)
      fail(ref.at, std::string("there is no ") + kind + " titled " + quotedTitle(ref.title));
    if (std::next(first) != last)
      fail(ref.at, std::string("more than one ") + kind + " is titled " +
                       quotedTitle(ref.title) + "; refer to it by number");
    return first->second;
  }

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
    const size_t i = resolve(s.ref);
    return s.ref.kind == TargetKind::Menu ? Target(menus_[i]) : Target(macros_[i]);
  }

  static char kindOf(const Target& t) {
    return t.menu() != nullptr ? kKindMenu : t.macro() != nullptr ? kKindMacro : '0';
  }

  void globalState() {
    MouseState& global = doc_.globalMouseState;
    resetGlobalMouseState(doc_);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      global.targets[slot] = target(source_.slots[slot], global.targets[slot]);
      if (!isMovementSlot(slot)) global.kinds[slot] = kindOf(global.targets[slot]);
    }
    if (source_.sensitivity) std::tie(global.xSensitivity, global.ySensitivity) = *source_.sensitivity;
  }

  void options(const SourceMenu& source, PopupMenu& menu) {
    for (const SourceOption& o : source.options) {
      // Linked first: the document owns it even when a reference below is an error.
      MenuOption* option = appendOption(menu, o.title.c_str());
      setKeys(option->seq, o.keys);
      option->followTarget = target(o.follow, Target());
      option->followKind = option->followTarget.isNone() ? 0 : kindOf(option->followTarget);
      MouseState& state = option->mouseState;
      for (int slot = 0; slot < kSlotCount; ++slot) {
        state.targets[slot] = target(o.slots[slot], Target::noChange());
        if (!isMovementSlot(slot)) state.kinds[slot] = kindOf(state.targets[slot]);
      }
      if (o.sensitivity) std::tie(state.xSensitivity, state.ySensitivity) = *o.sensitivity;
      option->ownMouseState = hasOwnState(*option) ? 1 : 0;
      const auto width = static_cast<int16_t>(strnlen(option->title, kMaxTitle));
      if (width > menu.popupWidth) menu.popupWidth = width;
    }
  }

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

void buildDocument(const SourceDocument& source, MenuData& doc, Position end) {
  DocumentBuilder(source, doc).build(end);
}

}  // namespace mme::source
