// Saving: the file name entry, then the compiled image and the text file, put in place
// only when both are complete.
#pragma once

#include <string>

namespace mme {

struct Editor;

// 0 when both files were written, -1 otherwise (the reason has been shown).
int saveMenuData(Editor& ed);

// Asks for the file name and creates the image file; the handle, or -1.
int enterFileName(Editor& ed);

// currentFileName := the current drive, a colon and `name`; shown in the title bar.
void setCurrentFileName(Editor& ed, const char* name);
// currentFileName := `fullName` as it stands, drive letter and all; shown in the title bar.
void setFullFileName(Editor& ed, const std::string& fullName);

// Writes currentFileName into the title bar's field, clearing what stood there.
void drawTitleFileName(Editor& ed);

}  // namespace mme
