/*
 * Builds menu documents in memory and turns them into text that tests can compare. The add
 * functions return a pointer to the new record, which setKeys() and setFollow() then fill in;
 * buildExample() shows the whole sequence. describeDocument() walks the same lists and names the
 * targets by position instead of by address, so two documents built separately give equal text
 * when their described contents match.
 */
#include "support/menu_documents.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mmetest {

using namespace mme;

PopupMenu* addMenu(MenuData& doc, const std::string& title, int x, int y, int attribute) {
  PopupMenu* menu = appendMenu(doc, title.c_str());
  menu->x = static_cast<int16_t>(x);
  menu->y = static_cast<int16_t>(y);
  menu->attribute = static_cast<int16_t>(attribute);
  return menu;
}

MenuOption* addOption(PopupMenu& menu, const std::string& title) {
  return appendOption(menu, title.c_str());
}

Macro* addMacro(MenuData& doc, const std::string& title) {
  return appendMacro(doc, title.c_str());
}

void setKeys(KeySequence& seq, const std::vector<int>& keys) {
  seq.clear();
  // An empty list leaves the sequence as clear() made it, with nothing reserved.
  if (keys.empty()) return;
  // Room is reserved in steps of 24, with at least one key to spare: 5 keys reserve 24, 24 reserve
  // 48 and 30 also reserve 48.
  seq.reserve(static_cast<int>(keys.size()) / 24 * 24 + 24);
  for (size_t i = 0; i < keys.size(); ++i) seq.keys[i] = static_cast<KeyCode>(keys[i]);
  seq.keyCount = static_cast<int16_t>(keys.size());
}

void setKeys(KeySequence& seq, std::initializer_list<int> keys) {
  setKeys(seq, std::vector<int>(keys));
}

void setFollow(MenuOption& option, Target target) {
  option.followTarget = target;
  // Whatever is not a menu gets the macro kind, including a target that holds neither.
  option.followKind = target.menu() != nullptr ? kKindMenu : kKindMacro;
}

void buildExample(MenuData& doc, EditorState& state) {
  // Must come first: nothing below adds a macro, so the macroAt() calls rely on those present
  // after the clearing.
  clearDocument(doc, state);
  PopupMenu* main = addMenu(doc, "Main");
  MenuOption* save = addOption(*main, "Save");
  setKeys(save->seq, {-132, -60});
  // Save leads back to the menu it belongs to, so `main` must exist before the option is
  // completed.
  setFollow(*save, main);
  MenuOption* quit = addOption(*main, "Quit");
  setKeys(quit->seq, {113, 13});
  quit->mouseState.targets[Mid_Btn] = Target();
  quit->mouseState.kinds[Mid_Btn] = '0';
  quit->mouseState.targets[Lt_Active] = macroAt(doc, 2);
  quit->mouseState.targets[Rt_Active] = macroAt(doc, 3);
  doc.globalMouseState.targets[Lt_Btn] = main;
  doc.globalMouseState.kinds[Lt_Btn] = kKindMenu;
}

std::vector<uint8_t> readFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(MME_TEST_DATA) / name, std::ios::binary);
  // The iterators cannot convert to uint8_t, so the braces choose the range constructor and not a
  // list of two elements. A file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> toBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::string numbered(const char* prefix, int number) {
  return std::string(prefix).append(std::to_string(number));
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Two digits, a space and the terminating zero fill the four chars exactly. The bytes 0A and FF
  // come out as "0A FF ", with the trailing space kept.
  char pair[4];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", b);
    out += pair;
  }
  return out;
}

namespace {

template <class Record>
int positionOf(const Record* first, const Titled* record) {
  // Positions count from 1. Each list ends in a node whose next is null, and that node is no
  // record: the loop stops before it, so a pointer to it gives -1, as does a pointer from another
  // document.
  int position = 1;
  for (const Record* r = first; r != nullptr && r->next != nullptr; r = r->next, ++position)
    if (r == record) return position;
  return -1;  // a record outside the lists
}

std::string describeTarget(const MenuData& doc, const Target& t) {
  // The two special values are ruled out first, because the last line takes everything that is not
  // a menu for a macro.
  if (t.isNone()) return "none";
  if (t.isNoChange()) return "no-change";
  if (t.menu() != nullptr) return "menu" + std::to_string(positionOf(doc.menus.first, t.record()));
  return "macro" + std::to_string(positionOf(doc.macros.first, t.record()));
}

std::string describeKeys(const KeySequence& seq) {
  std::string out = "[";
  for (int i = 0; i < seq.keyCount; ++i) {
    if (i > 0) out += ',';
    out += std::to_string(seq.keys[i]);
  }
  return out + "]";
}

std::string describeState(const MenuData& doc, const MouseState& s) {
  std::string out = std::to_string(s.xSensitivity) + "/" + std::to_string(s.ySensitivity);
  for (const Target& t : s.targets) out.append(" ").append(describeTarget(doc, t));
  return out;
}

}  // namespace

std::string describeDocument(const MenuData& doc) {
  std::string out = "global " + describeState(doc, doc.globalMouseState) + "\n";
  out += "counts " + std::to_string(doc.menuCount) + " " + std::to_string(doc.macroCount) + "\n";
  for (const Macro* m = doc.macros.first; m != nullptr && m->next != nullptr; m = m->next)
    out += "macro '" + std::string(m->title) + "' " + describeKeys(m->seq) + "\n";
  for (const PopupMenu* m = doc.menus.first; m != nullptr && m->next != nullptr; m = m->next) {
    out += "menu '" + std::string(m->title) + "' " + std::to_string(m->x) + "," +
           std::to_string(m->y) + " attr " + std::to_string(m->attribute) + " options " +
           std::to_string(m->optionCount) + " width " + std::to_string(m->popupWidth) + "\n";
    for (const MenuOption* o = m->firstOption; o != nullptr && o->next != nullptr; o = o->next) {
      out += "  option '" + std::string(o->title) + "' " + describeKeys(o->seq) + " follow " +
             describeTarget(doc, o->followTarget);
      // An option's own mouse state is printed only while its flag is 1, so differences in a state
      // that is switched off do not make two descriptions differ.
      if (o->ownMouseState == 1) out += " own " + describeState(doc, o->mouseState);
      out += "\n";
    }
  }
  return out;
}

}  // namespace mmetest
