// The main screen's keys for undo and redo: Alt+Backspace undoes, Ctrl+Y and
// Alt+Shift+Backspace redo, and Ctrl+Z and Ctrl+Shift+Z do the same (the terminal keeps
// Ctrl+Z for stopping the program, so only the page sends them here).
#pragma once

namespace mme {

struct Editor;

// Takes one undo or redo key out of the keyboard buffer, if one waits, and acts on it; every
// other key stays there for the next entry box, as the PC keeps what a program does not read.
// The panels, the title bar's name and the window title then show the document, and zone 1
// what was undone or redone. Called only while no box is open.
void takeUndoKey(Editor& ed);

}  // namespace mme
