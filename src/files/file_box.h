// The File box under the word File of the title bar: Load, Save, Abort, Quit.
#pragma once

namespace mme {

struct Editor;

void runFileBox(Editor& ed);

}  // namespace mme
