/*
 * Draws the three-row title bar in attrTitle, so the colour scheme must be applied first, and then
 * has each panel draw itself from the document.
 */
#include "shell/main_screen.h"

#include <cstdio>

#include "macros/macro_list.h"
#include "macros/mouse_action.h"
#include "menus/menu_list.h"
#include "model/cp437.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

using namespace mme::literals;

namespace {

constexpr const char* kEditionName = "Olvanta";

}  // namespace

void drawMainScreen(Editor& ed) {
  Screen& s = ed.scr;
  char row1[96];
  // The name is right-aligned in 12 cells, which brings the row to 80 and File to columns 57 to
  // 60; a longer name would shift everything after it.
  std::snprintf(row1, sizeof row1,
                "│%12s  Mouse  Menu  Editor  Version  1.30      ║ File ║                │"_cp437,
                kEditionName);
  s.writeText(
      0, 0,
      "┌──────────────────────────────────────────────────────╥──────╥────────────────┐"_cp437, 1,
      s.attrTitle);
  s.writeText(0, 1, row1, 1, s.attrTitle);
  s.writeText(
      0, 2,
      "└──────────────────────────────────────────────────────╨──────╨────────────────┘"_cp437, 1,
      s.attrTitle);
  redrawPanels(ed);
}

void redrawPanels(Editor& ed) {
  drawMenuListPanel(ed);
  drawMacroListPanel(ed);
  drawMouseStatePanel(ed, ed.doc.globalMouseState, PanelForm::Global);
}

}  // namespace mme
