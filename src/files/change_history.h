// Undo and redo of the document: every command that changes it notes a step, named for what
// it did; undo and redo put the document back as a step found or left it.
#pragma once

#include <optional>
#include <string>

namespace mme {

struct Editor;
struct Titled;

// The history starts afresh from the document as it stands (start-up, the file given at
// start): nothing before it can be undone.
void startChangeHistory(Editor& ed);

// Whether the document differs from what the history last saw: a change not yet noted.
bool documentChanged(const Editor& ed);

// A command changed the document in place: when it now differs from what the history last
// saw, that is a step named `name` ("Erase menu Main"). Harmless when nothing changed.
void noteChange(Editor& ed, const std::string& name);
// The same, named by what was done to which menu or macro: "Rename macro" and the title.
void noteChange(Editor& ed, const char* what, const Titled& record);

// Load or Abort replaced the document, with its file: a step whose undo brings back the
// document and the file it belonged to.
void noteReplacement(Editor& ed, const std::string& name);

// A save: the document as it stands now belongs to the file just written.
void noteSaved(Editor& ed);

// Undoes or redoes one step: the document, the list panels' places and, across a Load or
// an Abort, the file name and what the unsaved mark compares with. The step's name, or
// nothing when there is none to undo or redo. Draws nothing.
std::optional<std::string> undoChange(Editor& ed);
std::optional<std::string> redoChange(Editor& ed);

}  // namespace mme
