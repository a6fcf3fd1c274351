/*
 * Keeps the text of the last load or save and compares the present document with it for the title,
 * so a change taken back by hand also clears the mark.
 */
#include "files/window_title.h"

#include "formats/menu_text.h"
#include "model/cp437.h"
#include "screen/editor.h"

namespace mme {

std::string windowTitleText(const Editor& ed) {
  std::string title = "mme";
  if (ed.doc.currentFileName[0] != '\0') title += " \u2014 " + cp437ToUtf8(ed.doc.currentFileName);
  if (menuTextContent(ed.doc) != ed.files.savedContent) title += " *";
  return title;
}

void rememberSavedDocument(Editor& ed) {
  // Must come before the title is shown, which would otherwise compare with the older text.
  ed.files.savedContent = menuTextContent(ed.doc);
  showWindowTitle(ed);
  if (ed.journal != nullptr && ed.doc.currentFileName[0] != '\0')
    ed.journal->loadedOrSaved(ed.doc.currentFileName);
}

void showWindowTitle(Editor& ed) {
  ed.scr.setWindowTitle(windowTitleText(ed));
}

}  // namespace mme
