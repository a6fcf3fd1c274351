/*
 * Owns the document's records and keeps its lists and references consistent. Menus, macros and
 * each menu's options are doubly linked lists that end in an empty record; appending a menu or
 * macro turns that record into a real one and links a fresh empty one behind it. Erasing unlinks a
 * record, clears the references to it and then frees it. The editor state's current pointers are
 * reset by clearDocument alone, so other callers that erase must do it themselves.
 */
#include "model/document.h"

#include <cstring>

namespace mme {

Target::Target(PopupMenu* menu) : record_(menu) {}
Target::Target(Macro* macro) : record_(macro) {}

PopupMenu* Target::menu() const {
  // The kind is checked before the cast, so a macro target gives null here instead of being read
  // as a menu.
  if (record_ == nullptr || record_->targetKind != TargetKind::Menu) return nullptr;
  return static_cast<PopupMenu*>(record_);
}

Macro* Target::macro() const {
  if (record_ == nullptr || record_->targetKind != TargetKind::Macro) return nullptr;
  return static_cast<Macro*>(record_);
}

void KeySequence::reserve(int capacity) {
  // Never shrinks the array. Callers that need a terminating 0 must ask for one place more than
  // the keys they store.
  if (capacity <= keyCapacity) return;
  auto grown = std::make_unique<KeyCode[]>(capacity);  // zero-filled
  for (int i = 0; i < keyCount && i < keyCapacity; ++i) grown[i] = keys[i];
  keys = std::move(grown);
  keyCapacity = static_cast<int16_t>(capacity);
}

void KeySequence::clear() {
  keys.reset();
  keyCapacity = 0;
  keyCount = 0;
}

MenuOption* newOption() {
  auto* option = new MenuOption{};
  // A default Target means none, which differs from no change, so each slot has to be marked.
  for (Target& t : option->mouseState.targets) t = Target::noChange();
  return option;
}

void freeOptions(MenuOption* first) {
  while (first != nullptr) {
    MenuOption* next = first->next;
    delete first;
    first = next;
  }
}

void freeDocumentRecords(MenuData& doc) {
  for (PopupMenu* m = doc.menus.first; m != nullptr;) {
    PopupMenu* next = m->next;
    freeOptions(m->firstOption);
    delete m;
    m = next;
  }
  for (Macro* m = doc.macros.first; m != nullptr;) {
    Macro* next = m->next;
    delete m;
    m = next;
  }
  doc.menus = {};
  doc.macros = {};
  doc.menuCount = 0;
  doc.macroCount = 0;
}

MenuData::~MenuData() {
  freeDocumentRecords(*this);
}

void setTitle(char (&title)[kTitleSize], const char* text) {
  std::strncpy(title, text, kMaxTitle);
  title[kMaxTitle] = '\0';
}

void clampMenuLocation(PopupMenu& menu) {
  // With width 20 the largest x is 54, which puts the right frame at column 77.
  if (menu.x + menu.popupWidth + 5 > 79) menu.x = static_cast<int16_t>(74 - menu.popupWidth);
  // The box is optionCount + 4 rows high.
  if (menu.y + menu.optionCount + 3 > 24) menu.y = static_cast<int16_t>(21 - menu.optionCount);
  if (menu.x < 0) menu.x = 0;
  if (menu.y < 0) menu.y = 0;
}

void initDocument(MenuData& doc, EditorState& state) {
  doc.macroCount = 0;
  state.macroListFirst = 0;
  // Overwrites the list pointers without freeing anything, so the lists must be empty on entry;
  // clearDocument frees them first.
  doc.macros.first = doc.macros.last = new Macro{};
  for (const ReservedMacro& r : kReservedMacroTable) {
    Macro* m = doc.macros.last;
    m->seq.reserve(24);
    m->seq.keys[0] = r.key;
    m->seq.keyCount = 1;
    setTitle(m->title, r.title);
    // The keys and title went into the empty last record; this makes it real and supplies the next
    // empty one.
    appendMacro(doc);
  }
  doc.menus.first = doc.menus.last = new PopupMenu{};
  doc.menuCount = 0;
  state.menuListFirst = 0;
  // Must follow the macro loop, because the direction slots are pointed at the first four macros.
  resetGlobalMouseState(doc);
}

void clearDocument(MenuData& doc, EditorState& state) {
  freeDocumentRecords(doc);
  doc.currentFileName[0] = '\0';
  state.currentMenu = nullptr;
  state.currentMacro = nullptr;
  state.currentOption = nullptr;
  initDocument(doc, state);
}

void resetGlobalMouseState(MenuData& doc) {
  MouseState& s = doc.globalMouseState;
  s.targets[Lt_Btn] = s.targets[Mid_Btn] = s.targets[Rt_Btn] = Target();
  Macro* m = doc.macros.first;
  for (int slot = Up_Active; slot <= Rt_Active; ++slot) {
    // The four reserved macros are always there; a shorter list leaves the slot none.
    s.targets[slot] = (m != nullptr && m->next != nullptr) ? Target(m) : Target();
    if (m != nullptr) m = m->next;
  }
  s.xSensitivity = 5;
  s.ySensitivity = 10;
}

PopupMenu* appendMenu(MenuData& doc) {
  PopupMenu* last = doc.menus.last;
  auto* fresh = new PopupMenu{};
  fresh->prev = last;
  // Options are later inserted before this empty record, so a real menu needs it from the start.
  last->firstOption = new MenuOption{};
  last->x = 30;
  last->y = 12;
  last->attribute = 7;
  last->popupWidth = static_cast<int16_t>(std::strlen(last->title));
  last->next = fresh;
  doc.menus.last = fresh;
  ++doc.menuCount;
  return last;
}

PopupMenu* appendMenu(MenuData& doc, const char* title) {
  setTitle(doc.menus.last->title, title);
  return appendMenu(doc);
}

Macro* appendMacro(MenuData& doc) {
  Macro* last = doc.macros.last;
  auto* fresh = new Macro{};
  fresh->prev = last;
  last->next = fresh;
  doc.macros.last = fresh;
  ++doc.macroCount;
  return last;
}

Macro* appendMacro(MenuData& doc, const char* title) {
  setTitle(doc.macros.last->title, title);
  return appendMacro(doc);
}

namespace {

// Takes a real record out of its list; the empty last record behind it stays.
template <class Record>
void unlink(Record*& first, Record* r) {
  if (r->prev != nullptr)
    r->prev->next = r->next;
  else
    first = r->next;
  // Relies on a record behind r, which each real record has; the empty last one must not be
  // passed.
  r->next->prev = r->prev;
}

}  // namespace

bool eraseMenu(MenuData& doc, PopupMenu* menu) {
  unlink(doc.menus.first, menu);
  const bool named = releaseTarget(doc, menu, true);
  // Runs after the unlink, so it walks the remaining menus, and before the delete, so no reference
  // is left to freed memory.
  releaseOptionReferences(doc, menu);
  --doc.menuCount;
  freeOptions(menu->firstOption);
  delete menu;
  return named;
}

bool eraseMacro(MenuData& doc, Macro* macro) {
  unlink(doc.macros.first, macro);
  const bool named = releaseTarget(doc, macro, true);
  releaseOptionReferences(doc, macro);
  --doc.macroCount;
  delete macro;
  return named;
}

void insertOption(PopupMenu& menu, MenuOption* place, MenuOption* option, InsertPlace where) {
  if (where == InsertPlace::After) {
    option->prev = place;
    option->next = place->next;
    // Reads place->next before the following line replaces it. The empty last record has no next,
    // so it cannot be used with After. The 20-option limit is not checked here; addOption does
    // that.
    place->next->prev = option;
    place->next = option;
  } else {
    option->next = place;
    option->prev = place->prev;
    if (place->prev != nullptr)
      place->prev->next = option;
    else
      menu.firstOption = option;
    place->prev = option;
  }
  ++menu.optionCount;
}

MenuOption* appendOption(PopupMenu& menu, const char* title) {
  MenuOption* empty = menu.firstOption;
  while (empty->next != nullptr) empty = empty->next;
  MenuOption* option = newOption();
  setTitle(option->title, title);
  insertOption(menu, empty, option, InsertPlace::Before);
  return option;
}

void eraseOption(PopupMenu& menu, MenuOption* option) {
  unlink(menu.firstOption, option);
  --menu.optionCount;
  delete option;
}

bool releaseTarget(MenuData& doc, const Titled* record, bool erased) {
  bool named = false;
  for (Target& t : doc.globalMouseState.targets) {
    if (!t.names(record)) continue;
    // The loop goes on after a match, since several slots may name the same record.
    named = true;
    if (erased) t = Target();
  }
  return named;
}

void releaseOptionReferences(MenuData& doc, const Titled* record) {
  for (PopupMenu* m = doc.menus.first; m != nullptr; m = m->next) {
    for (MenuOption* o = m->firstOption; o != nullptr; o = o->next) {
      if (o->followTarget.names(record)) o->followTarget = Target();
      for (Target& t : o->mouseState.targets)
        if (t.names(record)) t = Target();
    }
  }
}

PopupMenu* menuAt(const MenuData& doc, int index) {
  // With 3 menus, index 3 gives the empty record and 4 gives null; a negative index gives the
  // first record.
  PopupMenu* m = doc.menus.first;
  while (m != nullptr && index-- > 0) m = m->next;
  return m;
}

Macro* macroAt(const MenuData& doc, int index) {
  Macro* m = doc.macros.first;
  while (m != nullptr && index-- > 0) m = m->next;
  return m;
}

}  // namespace mme
