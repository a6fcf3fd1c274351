#include "term/host_setup.h"

#include <cstdlib>
#include <filesystem>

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

std::string journalKey(const HostOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path driveC = fs::current_path(ec);
  for (const auto& [drive, dir] : options.drives)
    if (drive == 2) driveC = dir;
  const bool startFile = !options.file.empty();
  if (startFile && options.start.drive == 2) driveC = options.start.directory;
  std::string key = "C: " + fs::weakly_canonical(fs::absolute(driveC, ec), ec).string();
  if (startFile && !options.start.dosName.empty())
    key += "\nfile " +
           (fs::weakly_canonical(options.start.directory, ec) / options.start.dosName).string();
  return key;
}

}  // namespace term
