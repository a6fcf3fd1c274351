// The host's window title: the file being edited, marked while the document differs from
// what was last loaded or saved. Outside the PC's screen, which keeps no record of changes.
#pragma once

#include <string>

namespace mme {

struct Editor;

// "mme — C:MENU.TMT", with " *" while the document has changed; "mme" (or "mme *") while
// no file is named.
std::string windowTitleText(const Editor& ed);

// The document as it stands is what was loaded or saved: the mark goes, the title is shown,
// and the host's journal hears of the file.
void rememberSavedDocument(Editor& ed);

// Shows the title with the mark as the document now stands. Compares the whole document, so
// it is called when a click has acted, never on a poll that only hovers.
void showWindowTitle(Editor& ed);

}  // namespace mme
