#include "term/host_setup.h"

#include <cstdlib>

#include "term/terminfo.h"

namespace term {

DisplaySetup displayFromEnvironment(bool monoOption) {
  const char* termName = std::getenv("TERM");
  const DisplayFacts facts{monoOption,
                           std::getenv("NO_COLOR"),
                           std::getenv("COLORTERM"),
                           lookUpTerminalColours(termName ? termName : "").value_or(8),
                           std::getenv("STY"),
                           std::getenv("TMUX")};
  const bool mayAskForSize =
      takesSizeRequests({termName, std::getenv("VTE_VERSION"), std::getenv("XTERM_VERSION"),
                         std::getenv("KITTY_WINDOW_ID"), std::getenv("STY"), std::getenv("TMUX")});
  return {chooseColourMode(facts), mayAskForSize};
}

void mapDrives(pc::Machine& machine, const HostOptions& options) {
  for (const auto& [drive, dir] : options.drives) machine.disk.mapDrive(drive, dir);
  if (options.file.empty()) return;
  machine.disk.mapDrive(options.start.drive, options.start.directory);
  machine.disk.selectDrive(options.start.drive);
}

}  // namespace term
