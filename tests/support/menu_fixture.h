// The editor fixture with the pieces the menu editors' tests share: menus and options put
// straight into the document, the scripts that reach the boxes, and the messages that
// stood in zone 1 while the bell paused.
#pragma once

#include <string>
#include <vector>

#include "model/document.h"
#include "support/editor_fixture.h"
#include "support/menu_documents.h"

namespace mmetest {

std::vector<std::string> menuTitles(const mme::MenuData& doc);
std::vector<std::string> optionTitles(const mme::PopupMenu& menu);

class MenuEditorTest : public EditorTest {
 protected:
  MenuEditorTest();

  // A step that puts menus (each with its options) into the document and redraws the list.
  struct MenuSetup {
    std::string title;
    std::vector<std::string> options;
  };
  void withMenus(std::vector<MenuSetup> menus);
  void withMenuCount(int count);  // menus "M1", "M2", ...

  // Adds a menu through the caption's Add New Menu box.
  void addMenuByBox(const std::string& title);
  // Opens the option list editor of the menu in slot `slot` (0-11).
  void openSlot(int slot);

  // The ten cells of a Menu List slot.
  std::string slotText(int slot) const;

  mme::PopupMenu& menu(int index) const { return *mme::menuAt(editor->doc, index); }

  std::vector<std::string> pausedZone1;  // zone 1 at each pause of beepPause
};

}  // namespace mmetest
