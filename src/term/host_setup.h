// What the host's command line and environment make of the machine and the display: the
// drives, the colour mode and whether the terminal may be asked for its size.
#pragma once

#include <string>
#include <vector>

#include "pc/machine.h"
#include "term/frame_writer.h"
#include "term/options.h"

namespace term {

// The display as $TERM, its terminfo entry and the other variables describe it, and --mono.
struct DisplaySetup {
  ColourMode colours;
  bool mayAskForSize;
};
DisplaySetup displayFromEnvironment(bool monoOption);

// The --drive options' drives on `machine`; a file named on the command line gets its folder
// as a drive of its own, made current.
void mapDrives(pc::Machine& machine, const HostOptions& options);
// What the user should know of the drives on images before the editor starts, a line each:
// an image that cannot be opened, or one that is read-only, and why.
std::vector<std::string> imageDriveNotices(const HostOptions& options);

// What names the place of this start for the journal of unsaved work: the folder of drive C:
// as mapDrives maps it, and the file given at start, both made canonical where they exist.
std::string journalKey(const HostOptions& options);

}  // namespace term
