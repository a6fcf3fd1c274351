#include "files/change_history.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/document.h"
#include "screen/editor.h"
#include "screen/list_panel.h"

namespace mme {

namespace {

FileIdentity currentFile(const Editor& ed) {
  return {ed.doc.currentFileName, ed.files.savedContent};
}

// The text form never fails to read back; a reporter that hears nothing is enough.
class SilentReporter : public FormatReporter {
 public:
  void fail(const char*) override { failed = true; }
  bool failed = false;
};

// A list keeps its place unless its last column of entries has gone.
int16_t keptPlace(int16_t first, int count) {
  while (first > 0 && first >= count) first = static_cast<int16_t>(first - kListScrollStep);
  return first;
}

// The document as the history holds it now; the file too when the step crossed a load.
void putBack(Editor& ed, bool fileChanged) {
  const EditHistory& h = ed.history;
  const std::string fileName = fileChanged ? h.file().fileName : ed.doc.currentFileName;
  const int16_t menuFirst = ed.state.menuListFirst, macroFirst = ed.state.macroListFirst;
  clearDocument(ed.doc, ed.state);
  const std::string& text = h.content();
  SilentReporter reporter;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (readMenuText(ed.doc, bytes, reporter) != 0) {
    // Never: the history holds what the writer wrote. The initial document is at least whole.
    clearDocument(ed.doc, ed.state);
  }
  std::memset(ed.doc.currentFileName, 0, sizeof ed.doc.currentFileName);
  fileName.copy(ed.doc.currentFileName, sizeof ed.doc.currentFileName - 1);
  if (fileChanged) ed.files.savedContent = h.file().savedContent;
  ed.state.menuListFirst = keptPlace(menuFirst, ed.doc.menuCount);
  ed.state.macroListFirst = keptPlace(macroFirst, ed.doc.macroCount);
  checkDocument(ed.doc);
  if (reporter.failed) startChangeHistory(ed);
}

}  // namespace

void startChangeHistory(Editor& ed) {
  ed.history.restart(menuTextContent(ed.doc), currentFile(ed));
}

bool documentChanged(const Editor& ed) {
  return menuTextContent(ed.doc) != ed.history.content();
}

void noteChange(Editor& ed, const std::string& name) {
  ed.history.record(name, menuTextContent(ed.doc));
}

void noteChange(Editor& ed, const char* what, const Titled& record) {
  noteChange(ed, std::string(what) + " " + record.title);
}

void noteReplacement(Editor& ed, const std::string& name) {
  ed.history.recordReplacement(name, menuTextContent(ed.doc), currentFile(ed));
}

void noteSaved(Editor& ed) {
  // The save's layout moves a pop-up that stands off the screen (as a file may have put it)
  // back onto it: a change that can be undone like any other.
  noteChange(ed, "Keep pop-ups on the screen");
  ed.history.saved(currentFile(ed));
}

std::optional<std::string> undoChange(Editor& ed) {
  const auto walked = ed.history.undo();
  if (!walked) return std::nullopt;
  putBack(ed, walked->fileChanged);
  return walked->name;
}

std::optional<std::string> redoChange(Editor& ed) {
  const auto walked = ed.history.redo();
  if (!walked) return std::nullopt;
  putBack(ed, walked->fileChanged);
  return walked->name;
}

}  // namespace mme
