// The commands on a whole pop-up menu (add, rename, erase, attributes), the attribute
// dialog, and the measuring and placing of a pop-up on the screen.
#pragma once

namespace mme {

struct Editor;
class Screen;
struct PopupMenu;

// The Add New Menu box of the list caption, or the command box of the current menu.
enum class MenuBoxMode { Add, Menu };

// Runs the box with its corner at (col, row). Returns -1 when the menu was erased, else 0;
// changedFlag is 1 on return when a command changed the menu data.
int menuCommandBox(Editor& ed, int col, int row, MenuBoxMode mode);

// The X_Loc / Y_Loc / Video dialog for the current menu.
void editMenuAttributes(Editor& ed, int col, int row);
void drawMenuAttributeValues(Editor& ed, int col, int row);

// Recomputes the menu's popupWidth, then corrects its stored location.
void measurePopup(PopupMenu& menu);

}  // namespace mme
