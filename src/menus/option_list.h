// The option list editor: the current menu's pop-up drawn beside its list slot, as the
// user will see it, and used as the surface on which its options are edited.
#pragma once

#include <array>

#include "model/document.h"
#include "pc/video.h"

namespace mme {

struct Editor;

// Where the pop-up stands while the editor is open, and the screen it covers.
struct PopupPreview {
  int col = 0;  // left column a
  int top = 0;
  int width = 0;  // popupWidth W
  int rows = 0;   // rows of the saved area
  int slotMarkWidth = 10;
  std::array<pc::Cell, size_t{kMaxTitle + 4} * 25> save{};
};

enum class OptionBoxKind { Full, EmptyMenu };

// Runs the editor for the current menu; (a, b) is five columns right of the clicked slot
// and one row below it.
void editMenuOptions(Editor& ed, int a, int b);

// Measures and places the current menu's pop-up, saves the screen under it and draws it.
void drawPopupPreview(Editor& ed, PopupPreview& preview, int a, int b);

// The box of the current option: (c, r) is right of the pop-up, one row below the click.
void optionCommandBox(Editor& ed, int c, int r, OptionBoxKind kind);

void addOption(Editor& ed, int c, int r, InsertPlace where);

// Asks whether an option title that the current menu already holds is meant; a "no" (right
// click) empties the title.
void confirmOptionTitle(Editor& ed, char* title);

}  // namespace mme
