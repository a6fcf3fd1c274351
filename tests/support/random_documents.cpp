/*
 * Fills documents for tests of the file formats, either from a seed or by fixed recipes. In a
 * random document every choice comes from one generator handed through the helpers, so adding,
 * dropping or moving a draw changes all that follow it. Macros are made first, then all menus,
 * then the options with their targets, because a target can only be picked among menus and macros
 * that exist.
 */
#include "support/random_documents.h"

#include <random>

#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "model/key_names.h"
#include "support/menu_documents.h"

namespace mmetest {

using namespace mme;

namespace {

class Dice {
 public:
  explicit Dice(uint32_t seed) : random_(seed) {}
  // Both ends are included. The standard leaves the distribution's method to the library, so a
  // seed may give another document with another standard library.
  int upTo(int high) { return std::uniform_int_distribution<int>(0, high)(random_); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // oneIn(4) draws 0 to 3 and holds for 0; `n` must be at least 1.
  bool oneIn(int n) { return upTo(n - 1) == 0; }

 private:
  std::mt19937 random_;
};

std::string randomTitle(Dice& dice, Flavour flavour, const std::vector<std::string>& earlier) {
  if (flavour == Flavour::AnyFile && !earlier.empty() && dice.oneIn(6))
    return earlier[static_cast<size_t>(dice.upTo(static_cast<int>(earlier.size()) - 1))];
  // An empty title comes only with AnyFile, one time in ten when no earlier title was repeated.
  const int length = flavour == Flavour::AnyFile && dice.oneIn(10) ? 0 : dice.between(1, 25);
  std::string title;
  for (int i = 0; i < length; ++i) {
    // AnyFile starts at 1 because titles are passed on as C strings, which a zero byte would cut
    // short.
    int c = flavour == Flavour::Editor ? dice.between(0x20, 0x7A) : dice.between(1, 255);
    if (c == '\t') c = ' ';
    // Blanks at the ends of a title are what an image cannot tell from the box's own.
    if (dice.oneIn(8)) c = ' ';
    title += static_cast<char>(c);
  }
  return title;
}

int randomKey(Dice& dice, Flavour flavour) {
  if (dice.oneIn(2)) return dice.between(0x20, 0x7E);
  if (flavour == Flavour::AnyFile && dice.oneIn(3))
    return dice.oneIn(2) ? dice.between(1, 127) : -dice.between(2, 255);
  // Neither range is free of codes without a name, so it draws again until keyName knows one. With
  // AnyFile about a third of all keys come from here, with Editor half.
  for (;;) {
    const int code = dice.oneIn(3) ? dice.between(1, 31) : -dice.between(15, 132);
    if (keyName(static_cast<KeyCode>(code)) != nullptr) return code;
  }
}

std::vector<int> randomKeys(Dice& dice, Flavour flavour, int most) {
  std::vector<int> keys(static_cast<size_t>(dice.upTo(most)));
  for (int& k : keys) k = randomKey(dice, flavour);
  return keys;
}

// None, a menu and a macro are equally likely, but a menu that is not allowed or does not exist
// becomes none: with `macroOnly`, two in three are none. The document must hold at least one
// macro, as the last case does not check.
Target randomTarget(Dice& dice, MenuData& doc, bool macroOnly) {
  const int choice = dice.upTo(2);
  if (choice == 0 || (choice == 1 && (macroOnly || doc.menuCount == 0))) return Target();
  if (choice == 1) return menuAt(doc, dice.upTo(doc.menuCount - 1));
  return macroAt(doc, dice.upTo(doc.macroCount - 1));
}

void randomMouseState(Dice& dice, MenuData& doc, MouseState& state, bool own) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // An option's state keeps about two slots in three as they were; the global state (`own`
    // false) gets every slot drawn.
    if (own && !dice.oneIn(3)) continue;  // no change
    state.targets[slot] = randomTarget(dice, doc, slot >= Up_Active);
    // The kind must agree with the target just drawn; slots from Up_Active on take macros only and
    // get no kind here.
    if (slot < Up_Active)
      state.kinds[slot] = state.targets[slot].menu()    ? kKindMenu
                          : state.targets[slot].macro() ? kKindMacro
                                                        : '0';
  }
  if (!own || dice.oneIn(3)) {
    state.xSensitivity = static_cast<int16_t>(dice.oneIn(4) ? 32767 : dice.upTo(40));
    state.ySensitivity = static_cast<int16_t>(dice.upTo(40));
  }
}

}  // namespace

void buildRandomDocument(MenuData& doc, uint32_t seed, Flavour flavour) {
  Dice dice(seed);
  EditorState state;
  clearDocument(doc, state);
  std::vector<std::string> titles;
  // Gives keys to some of the macros clearDocument left, before others are added. The walk stops
  // at the node whose `next` is null and leaves it untouched, so even an empty list needs a first
  // node.
  for (Macro* m = doc.macros.first; m->next != nullptr; m = m->next)
    if (dice.oneIn(4)) setKeys(m->seq, randomKeys(dice, flavour, 8));
  const int macros = dice.upTo(8);
  for (int i = 0; i < macros; ++i) {
    titles.push_back(randomTitle(dice, flavour, titles));
    setKeys(addMacro(doc, titles.back().c_str())->seq,
            randomKeys(dice, flavour, dice.oneIn(5) ? 90 : 10));
  }
  // Repeated titles are drawn within one kind, so a menu does not copy a macro's title on purpose.
  titles.clear();
  const int menus = dice.upTo(5);
  for (int i = 0; i < menus; ++i) {
    titles.push_back(randomTitle(dice, flavour, titles));
    addMenu(doc, titles.back().c_str(), dice.upTo(79), dice.upTo(24), dice.upTo(255));
  }
  // Runs once all menus exist, so an option may lead to a later menu or to its own.
  for (PopupMenu* menu = doc.menus.first; menu->next != nullptr; menu = menu->next) {
    const int options = dice.oneIn(4) ? 20 : dice.upTo(5);
    std::vector<std::string> optionTitles;
    for (int o = 0; o < options; ++o) {
      optionTitles.push_back(randomTitle(dice, flavour, optionTitles));
      MenuOption* option = addOption(*menu, optionTitles.back().c_str());
      // Only the first option may get a long sequence, up to 70 keys, which limits how much a menu
      // of 20 options can hold.
      setKeys(option->seq, randomKeys(dice, flavour, o == 0 ? 70 : 12));
      if (dice.oneIn(2)) {
        const Target follow = randomTarget(dice, doc, false);
        if (!follow.isNone()) setFollow(*option, follow);
      }
      if (dice.oneIn(2)) randomMouseState(dice, doc, option->mouseState, true);
    }
  }
  randomMouseState(dice, doc, doc.globalMouseState, false);
}

std::vector<std::function<void(MenuData&)>> variedDocuments() {
  return {
      [](MenuData&) {},
      [](MenuData& d) {
        EditorState s;
        buildExample(d, s);
      },
      [](MenuData& d) {
        d.globalMouseState.xSensitivity = 1;
        d.globalMouseState.ySensitivity = 32767;
        d.globalMouseState.targets[Up_Active] = Target();
        for (int m = 0; m < 3; ++m) {
          PopupMenu* menu =
              addMenu(d, ("Menu number " + std::to_string(m)).c_str(), 5 * m, 2 * m, 16 * m + 7);
          for (int o = 0; o < 20; ++o) {
            MenuOption* option = addOption(
                *menu, std::string(static_cast<size_t>(o + 1), static_cast<char>('a' + m)).c_str());
            // The number of keys grows with the option: the first has none, o = 2 has 14 of code
            // -62, and o = 19 has 133 of code -79.
            setKeys(option->seq, std::vector<int>(static_cast<size_t>(o * 7), -60 - o));
          }
        }
        // Set after the loop, since index 2 is the third menu and exists only then.
        d.globalMouseState.targets[Rt_Btn] = menuAt(d, 2);
        d.globalMouseState.kinds[Rt_Btn] = kKindMenu;
      },
      [](MenuData& d) {
        for (int k = 0; k < 30; ++k)
          setKeys(addMacro(d, numbered("M", k).c_str())->seq,
                  std::vector<int>(static_cast<size_t>(k), k % 2 ? -132 : 127));
        PopupMenu* menu = addMenu(d, "Twenty-five characters!!!");
        MenuOption* option = addOption(*menu, "x");
        option->mouseState.xSensitivity = 4;
        option->mouseState.targets[Lt_Btn] = Target();
        // Indices start at 0 and count the initial document's own macros too: the 30 added above
        // would not reach 33 by themselves.
        option->mouseState.targets[Mid_Btn] = macroAt(d, 33);
        option->mouseState.targets[Up_Active] = macroAt(d, 20);
        setFollow(*option, macroAt(d, 30));
      },
  };
}

std::string savedText(MenuData& doc) {
  layoutImage(doc);
  return menuTextBytes(doc);
}

}  // namespace mmetest
