// The one in-memory document: pop-up menus with their options, named key macros and
// the global mouse state, plus the small editor state the editors share about it.
#pragma once

#include <cstdint>
#include <memory>

namespace mme {

// A key as the keyboard reports it: 1-255 an ordinary key, negative the negated scan code
// of an extended key. 0 is not a key.
using KeyCode = int16_t;

constexpr int kTitleSize = 26;  // 25 characters and the NUL
constexpr int kMaxTitle = 25;
constexpr int kMaxOptions = 20;
constexpr int kReservedMacros = 4;

// The macros every document starts with and keeps, in order: each sends its cursor key.
struct ReservedMacro {
  const char* title;
  KeyCode key;
};
inline constexpr ReservedMacro kReservedMacroTable[kReservedMacros] = {
    {"Up", -72}, {"Down", -80}, {"Left", -75}, {"Right", -77}};

enum class TargetKind : uint8_t { Menu, Macro };

// Menus and macros both begin with their title, so a target's title is shown without
// knowing its kind. The kind is kept so that no reference is ever taken for the other kind.
struct Titled {
  explicit Titled(TargetKind k) : targetKind(k) {}
  char title[kTitleSize] = {};
  const TargetKind targetKind;
};

struct PopupMenu;
struct Macro;

// A reference to a menu or a macro, or one of the two marks: none ("NO DEFINED") and
// no change ("NO CHANGE ", only inside an option's own mouse state).
class Target {
 public:
  constexpr Target() = default;
  Target(PopupMenu* menu);  // NOLINT: a record converts to its reference
  Target(Macro* macro);     // NOLINT
  static constexpr Target noChange() {
    Target t;
    t.noChange_ = true;
    return t;
  }
  bool isNone() const { return record_ == nullptr && !noChange_; }
  bool isNoChange() const { return noChange_; }
  Titled* record() const { return record_; }
  PopupMenu* menu() const;
  Macro* macro() const;
  bool names(const Titled* r) const { return r != nullptr && record_ == r; }
  bool operator==(const Target&) const = default;

 private:
  Titled* record_ = nullptr;
  bool noChange_ = false;
};

// Kind characters beside a target whose kind matters.
constexpr char kKindMenu = '1';
constexpr char kKindMacro = '2';

enum Slot { Lt_Btn, Mid_Btn, Rt_Btn, Up_Active, Dn_Active, Lt_Active, Rt_Active, kSlotCount };
constexpr const char* kSlotNames[kSlotCount] = {"Lt_Btn",    "Mid_Btn",   "Rt_Btn",   "Up_Active",
                                                "Dn_Active", "Lt_Active", "Rt_Active"};

struct MouseState {
  char kinds[3] = {};  // Lt_Btn, Mid_Btn, Rt_Btn
  Target targets[kSlotCount];
  int16_t xSensitivity = 0;
  int16_t ySensitivity = 0;
};

// A key array owned by a macro or an option: keys[0 .. keyCount-1] in use out of keyCapacity.
struct KeySequence {
  std::unique_ptr<KeyCode[]> keys;
  int16_t keyCapacity = 0;
  int16_t keyCount = 0;

  // Gives the array room for `capacity` keys (zero-filled beyond what it keeps).
  void reserve(int capacity);
  void clear();
};

struct Macro : Titled {
  Macro() : Titled(TargetKind::Macro) {}
  int16_t number = 0;
  uint16_t imageOffset = 0;
  KeySequence seq;
  Macro* prev = nullptr;
  Macro* next = nullptr;
};

struct MenuOption {
  char title[kTitleSize] = {};
  KeySequence seq;
  uint16_t imageOffset = 0;
  uint8_t ownMouseState = 0;
  Target followTarget;
  char followKind = 0;
  MouseState mouseState;
  MenuOption* next = nullptr;
  MenuOption* prev = nullptr;
};

struct PopupMenu : Titled {
  PopupMenu() : Titled(TargetKind::Menu) {}
  int16_t number = 0;
  uint16_t imageOffset = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t attribute = 0;
  int16_t optionCount = 0;
  MenuOption* firstOption = nullptr;
  int16_t popupWidth = 0;
  PopupMenu* next = nullptr;
  PopupMenu* prev = nullptr;
};

template <class Record>
struct RecordList {
  Record* first = nullptr;
  Record* last = nullptr;  // the empty record, the place of the next entry
};

struct MenuData {
  MenuData() = default;
  MenuData(const MenuData&) = delete;
  MenuData& operator=(const MenuData&) = delete;
  ~MenuData();

  RecordList<PopupMenu> menus;
  RecordList<Macro> macros;
  int16_t menuCount = 0;
  int16_t macroCount = 0;
  MouseState globalMouseState;
  char currentFileName[15] = {};
};

struct EditorState {
  PopupMenu* currentMenu = nullptr;
  MenuOption* currentOption = nullptr;
  Macro* currentMacro = nullptr;
  int16_t menuListFirst = 0;
  // The last poll of the Menu List panel found a listed menu under the pointer.
  bool menuListHit = false;
  int16_t macroListFirst = 0;
  bool macroListHit = false;  // the last poll of the Macro List panel found a listed macro
  uint8_t changedFlag = 0;
};

// A new option: every slot of its mouse state no change, nothing else set.
MenuOption* newOption();
// Frees an option list from `first` on, key arrays included.
void freeOptions(MenuOption* first);
// Frees every menu and macro; both lists are left empty (no records at all).
void freeDocumentRecords(MenuData& doc);

void initDocument(MenuData& doc, EditorState& state);
void clearDocument(MenuData& doc, EditorState& state);
void resetGlobalMouseState(MenuData& doc);
// Turns the empty last menu, whose title the caller has filled, into a real menu with its
// defaults and its own empty last option, and puts a new empty menu behind it. Returns it.
PopupMenu* appendMenu(MenuData& doc);
// The same with the title given.
PopupMenu* appendMenu(MenuData& doc, const char* title);
// The same for the macro list; the macro keeps the keys the empty record was given.
Macro* appendMacro(MenuData& doc);
Macro* appendMacro(MenuData& doc, const char* title);

// Unlinks a real menu, releases every reference to it (the global mouse state's and the
// options') and discards it with its options. Tells whether the global mouse state named it,
// so that the caller redraws the Pre-Defined Action values.
bool eraseMenu(MenuData& doc, PopupMenu* menu);
// The same for a real macro.
bool eraseMacro(MenuData& doc, Macro* macro);

enum class InsertPlace { Before, After };
// Links a new option into the menu's options before or after `place`, a record of the list
// (the empty last option only Before), and counts it.
void insertOption(PopupMenu& menu, MenuOption* place, MenuOption* option, InsertPlace where);
// A new option with the title, at the end of the menu's real options.
MenuOption* appendOption(PopupMenu& menu, const char* title);
// Unlinks a real option and discards it with its keys. Nothing in the document names an
// option.
void eraseOption(PopupMenu& menu, MenuOption* option);
// Releases the global mouse state's references to `record` (when `erased`) and tells
// whether any slot named it.
bool releaseTarget(MenuData& doc, const Titled* record, bool erased);

// Clears to none every option's follow action and own mouse-state slot that names `record`,
// which is about to be erased: no reference may outlive its record.
void releaseOptionReferences(MenuData& doc, const Titled* record);

// The record at 0-based `index` of a list, or null past its end (the empty record counts).
PopupMenu* menuAt(const MenuData& doc, int index);
Macro* macroAt(const MenuData& doc, int index);

// Keeps a pop-up on the screen: its right frame at column 77 at the latest, its bottom
// frame on row 24 at the latest, and never left of column 0 or above row 0.
void clampMenuLocation(PopupMenu& menu);

// Copies a title, cut to 25 characters.
void setTitle(char (&title)[kTitleSize], const char* text);

}  // namespace mme
