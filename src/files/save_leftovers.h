// What a save that went wrong left on the drive, in words a user can act on, each short
// enough for status zone 1.
#pragma once

#include <string>
#include <vector>

#include "pc/disk.h"

namespace mme {

// One line for each file of a save whose rollback could not put every old file back: which
// of NAME.TMU and NAME.TMT is new, old or missing, and where an old one waits
// ("MENU.TMU New; Old in .mmesave-0.old"). None when everything stands as it was.
std::vector<std::string> unrestoredSaveMessages(
    const std::vector<pc::FileAfterFailedCommit>& files);

// For a file that is not there when it is to be opened: where saves cut short left a menu
// text file ("No MENU.TMT; Text in .mmesave-1.old"); empty when they left none.
std::string missingFileNote(const std::string& dosName,
                            const std::vector<pc::SaveLeftover>& leftovers);

}  // namespace mme
