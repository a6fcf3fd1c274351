// The Menu List panel: twelve slots of menu titles, scrolled three at a time.
#pragma once

namespace mme {

struct Editor;

// The panel's frame and its slots.
void drawMenuListPanel(Editor& ed);
// Redraws the twelve slots from the first one shown.
void drawMenuList(Editor& ed);

// One poll of the panel; in select mode it picks a menu instead of opening it. Its results
// are menuListHit and currentMenu.
void pollMenuList(Editor& ed, bool selectMode);

// Menu titles are unique: a title that a real menu already bears is reported and emptied.
void checkMenuTitleUnique(Editor& ed, char* title);

}  // namespace mme
