// The command boxes of the Macro List panel: Add New Macro, and Modify / Rename / Erase.
#pragma once

namespace mme {

struct Editor;

enum class MacroBoxMode { Edit, Add };

// The box anchored at (x, y): in edit mode for the current macro, in add mode for a new one.
void macroCommands(Editor& ed, int x, int y, MacroBoxMode mode);

// Empties the title just entered (in the empty last record) when a macro already has it.
void checkMacroTitle(Editor& ed);

}  // namespace mme
