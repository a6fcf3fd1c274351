#include "files/kept_work.h"

#include <vector>

#include "files/save_flow.h"
#include "files/window_title.h"
#include "formats/kept_work.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "screen/editor.h"
#include "screen/widgets.h"

namespace mme {

namespace {

constexpr int kNoticeMs = 1500;

// A word in zone 1 for as long as a message stands, then the zone is clear again.
void notice(Screen& s, const char* text) {
  s.showStatus(text, 1);
  s.pause(kNoticeMs);
  s.showStatus(nullptr, 1);
}

// The journal's text is the editor's own: a failure to read it is told once, as the whole.
class QuietReporter final : public FormatReporter {
 public:
  void fail(const char*) override {}
};

KeptWork workOf(const Editor& ed, std::string text) {
  KeptWork work;
  work.drive = ed.shell.currentDrive;
  work.fileName = ed.doc.currentFileName;
  work.savedText = ed.files.savedContent;
  work.text = std::move(text);
  return work;
}

// The document, its name and its drive as the record has them; false when its text does not
// read (the document is then the initial one, as before).
bool takeWork(Editor& ed, const KeptWork& work) {
  clearDocument(ed.doc, ed.state);
  const std::vector<uint8_t> bytes(work.text.begin(), work.text.end());
  QuietReporter reporter;
  if (readMenuText(ed.doc, bytes, reporter) != 0) {
    clearDocument(ed.doc, ed.state);
    return false;
  }
  checkDocument(ed.doc);
  // The drive only where it is there now; the name as it was, drive letter and all.
  if (ed.dos.selectDrive(work.drive) >= 0) ed.shell.currentDrive = work.drive;
  setFullFileName(ed, work.fileName);
  ed.files.savedContent = work.savedText;
  showWindowTitle(ed);
  return true;
}

}  // namespace

void keepWork(Editor& ed) {
  // After Quit the work is given up: nothing is kept again.
  if (ed.journal == nullptr || ed.shell.editorRunning == 0) return;
  std::string text = menuTextContent(ed.doc);
  if (text == ed.files.savedContent) {
    if (!ed.files.keptWork.empty()) ed.journal->discard();
    ed.files.keptWork.clear();
    return;
  }
  std::string bytes = keptWorkBytes(workOf(ed, std::move(text)));
  if (bytes == ed.files.keptWork) return;
  ed.journal->keep(bytes);
  ed.files.keptWork = std::move(bytes);
}

bool bringBackKeptWork(Editor& ed) {
  if (ed.journal == nullptr) return false;
  if (!ed.journal->usable()) {
    notice(ed.scr, "Unsaved Work Cannot Be Kept (No Journal)");
    return false;
  }
  const std::string bytes = ed.journal->keptBefore();
  if (bytes.empty()) return false;
  KeptWork work;
  if (!readKeptWork(bytes, work) || !takeWork(ed, work)) {
    reportFailure(ed.scr, "Kept Work Unreadable, Not Brought Back");
    ed.scr.showStatus(nullptr, 1);
    return false;
  }
  // What is kept already: the next change replaces it.
  ed.files.keptWork = bytes;
  return true;
}

void tellWorkBroughtBack(Editor& ed) {
  notice(ed.scr, "Unsaved Work Brought Back, Not Yet Saved");
}

void discardKeptWork(Editor& ed) {
  if (ed.journal == nullptr) return;
  ed.journal->discard();
  ed.files.keptWork.clear();
}

}  // namespace mme
