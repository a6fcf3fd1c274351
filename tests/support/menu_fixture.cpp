/*
 * Prepares menus for the editor tests and reads back what the screen and document hold. The with
 * functions and the box helpers add steps to the host's script, so a test calls them before run(),
 * in the order in which they should happen. The title readers and slotText() look at the result
 * afterwards.
 */
#include "support/menu_fixture.h"

#include "menus/menu_list.h"
#include "screen/list_panel.h"
#include "shell/main_screen.h"

namespace mmetest {

std::vector<std::string> menuTitles(const mme::MenuData& doc) {
  std::vector<std::string> titles;
  for (const mme::PopupMenu* m = doc.menus.first; m != nullptr && m->next != nullptr; m = m->next)
    titles.emplace_back(m->title);
  return titles;
}

std::vector<std::string> optionTitles(const mme::PopupMenu& menu) {
  std::vector<std::string> titles;
  for (const mme::MenuOption* o = menu.firstOption; o != nullptr && o->next != nullptr; o = o->next)
    titles.emplace_back(o->title);
  return titles;
}

MenuEditorTest::MenuEditorTest() {
  // Zone 1 is copied during the pause itself, since a later message may replace it before the test
  // can look.
  host.onPause = [this](pc::Machine&) { pausedZone1.push_back(zone1()); };
}

void MenuEditorTest::withMenus(std::vector<MenuSetup> menus) {
  // The work waits inside a script step because `editor` is still null while the test writes its
  // script. The step owns the menus it was given, so the caller's list may be gone by then.
  host.act([this, menus = std::move(menus)](pc::Machine&) {
    for (const MenuSetup& setup : menus) {
      mme::PopupMenu* m = addMenu(editor->doc, setup.title);
      for (const std::string& o : setup.options) addOption(*m, o);
    }
    mme::drawMenuList(*editor);
  });
}

void MenuEditorTest::withMenuCount(int count) {
  std::vector<MenuSetup> menus;
  // A count of 3 gives M1, M2 and M3 without options; zero gives no menus, but the list is still
  // redrawn.
  for (int i = 1; i <= count; ++i) menus.push_back({numbered("M", i), {}});
  withMenus(std::move(menus));
}

void MenuEditorTest::addMenuByBox(const std::string& title) {
  // The box puts the pointer on its only item.
  host.clickAt(20, 4).click(pc::Button::Left).type(title + "\r");
}

std::string MenuEditorTest::slotText(int slot) const {
  const mme::ListSlot s = mme::listSlot(slot, 6);
  return text(s.row, s.col, 10);
}

void MenuEditorTest::openSlot(int slot) {
  // Uses the same slot geometry as slotText(), so the cell clicked is the first one that function
  // reads.
  const mme::ListSlot s = mme::listSlot(slot, 6);
  host.clickAt(s.col, s.row);
}

}  // namespace mmetest
