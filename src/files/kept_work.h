// The unsaved work kept in the host's journal: handed over after every change, brought back
// by the next start for the same place, given up by Quit.
#pragma once

namespace mme {

struct Editor;

// Hands the document to the journal when it differs from what was last loaded or saved and
// from what was last handed over; discards the journal once nothing is unsaved. Compares the
// whole document, so it runs only after input that may have changed it.
void keepWork(Editor& ed);

// At start-up, after the file given at start: the work an earlier run kept here replaces the
// document, with its file name and drive, marked unsaved, and the status line says so. Says
// so when the work cannot be kept or what was kept cannot be read. True when work came back:
// the panels are then to be redrawn, and the user told (tellWorkBroughtBack).
bool bringBackKeptWork(Editor& ed);
// A word on the status line, for a while: the work is back, and not saved.
void tellWorkBroughtBack(Editor& ed);

// Quit: the work is given up, nothing stays kept.
void discardKeptWork(Editor& ed);

}  // namespace mme
