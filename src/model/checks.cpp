#include "model/checks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/document.h"

namespace mme {

namespace {

// Only the checks read it: a build without them leaves it unused.
[[maybe_unused]] bool titleFits(const char (&title)[kTitleSize]) {
  return std::memchr(title, '\0', kTitleSize) != nullptr;
}

void checkKeys(const KeySequence& seq) {
  MME_ASSERT(seq.keyCount >= 0);
  if (!seq.keys) {
    MME_ASSERT(seq.keyCapacity == 0 && seq.keyCount == 0);
    return;
  }
  MME_ASSERT(seq.keyCount < seq.keyCapacity);
  MME_ASSERT(seq.keys[seq.keyCount] == 0);
}

// Walks a list from its first record to the empty last one, checking the links both ways
// before each step (so a broken list ends the walk instead of looping), and visits the real
// records. Returns the empty last record.
template <class Record, class Visit>
const Record* walkList(const Record* first, Visit&& visitReal) {
  MME_ASSERT(first != nullptr && first->prev == nullptr);
  const Record* r = first;
  for (; r->next != nullptr; r = r->next) {
    MME_ASSERT(r->next->prev == r);
    visitReal(*r);
  }
  return r;
}

// The real records of the document in address order, so that a reference is looked up in
// log time: the fuzzers check documents of thousands of records.
struct RealRecords {
  std::vector<const Titled*> menus;
  std::vector<const Titled*> macros;

  bool holds(const Target& t) const {
    if (t.record() == nullptr) return true;
    const auto& list = t.menu() != nullptr ? menus : macros;
    return std::binary_search(list.begin(), list.end(), t.record());
  }
};

void checkReferences(const RealRecords& real, const MouseState& state) {
  for (const Target& t : state.targets) MME_ASSERT(real.holds(t));
}

void checkOptions(const RealRecords& real, const PopupMenu& menu) {
  int count = 0;
  auto visit = [&](const MenuOption& o) {
    ++count;
    MME_ASSERT(titleFits(o.title));
    checkKeys(o.seq);
    MME_ASSERT(real.holds(o.followTarget));
    checkReferences(real, o.mouseState);
  };
  const MenuOption* empty = walkList(menu.firstOption, visit);
  MME_ASSERT(count == menu.optionCount);
  MME_ASSERT(count <= kMaxOptions);
  MME_ASSERT(empty->title[0] == '\0' && empty->seq.keyCount == 0);
}

}  // namespace

void checkDocument(const MenuData& doc) {
  if constexpr (!kChecksOn) return;
  RealRecords real;
  const PopupMenu* emptyMenu = walkList(doc.menus.first, [&](const PopupMenu& m) {
    MME_ASSERT(titleFits(m.title));
    real.menus.push_back(&m);
  });
  MME_ASSERT(emptyMenu == doc.menus.last);
  MME_ASSERT(static_cast<int>(real.menus.size()) == doc.menuCount);
  MME_ASSERT(emptyMenu->title[0] == '\0' && emptyMenu->firstOption == nullptr &&
             emptyMenu->optionCount == 0);
  const Macro* emptyMacro = walkList(doc.macros.first, [&](const Macro& m) {
    MME_ASSERT(titleFits(m.title));
    checkKeys(m.seq);
    real.macros.push_back(&m);
  });
  MME_ASSERT(emptyMacro == doc.macros.last);
  MME_ASSERT(static_cast<int>(real.macros.size()) == doc.macroCount);
  MME_ASSERT(emptyMacro->title[0] == '\0' && emptyMacro->seq.keyCount == 0);
  std::sort(real.menus.begin(), real.menus.end());
  std::sort(real.macros.begin(), real.macros.end());
  checkReferences(real, doc.globalMouseState);
  for (const Titled* m : real.menus) checkOptions(real, *static_cast<const PopupMenu*>(m));
}

void checkEditorState(const MenuData& doc, const EditorState& state) {
  if constexpr (!kChecksOn) return;
  auto inList = [](const auto* first, const auto* record) {
    for (const auto* r = first; r != nullptr; r = r->next)
      if (r == record) return true;
    return false;
  };
  MME_ASSERT(state.currentMenu == nullptr || inList(doc.menus.first, state.currentMenu));
  MME_ASSERT(state.currentMacro == nullptr || inList(doc.macros.first, state.currentMacro));
  bool optionFound = state.currentOption == nullptr;
  for (const PopupMenu* m = doc.menus.first; m != nullptr && !optionFound; m = m->next)
    optionFound = inList(m->firstOption, state.currentOption);
  MME_ASSERT(optionFound);
}

}  // namespace mme
