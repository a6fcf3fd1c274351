#include "files/file_box.h"

#include "shell/editor.h"

namespace mme {

// Until the box is drawn it saves the screen it would cover, so that the main loop's
// restore puts back what was there.
void runFileBox(Editor& ed) { ed.scr.saveRect(59, 2, 11, 7, ed.shell.fileBoxSave); }

}  // namespace mme
