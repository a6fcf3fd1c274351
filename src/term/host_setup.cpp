/*
 * Turns the parsed options and the environment into the display's setup, the machine's drives, the
 * notices shown before the start and the key of the journal. Each image is opened twice:
 * imageDriveNotices maps it on a scratch disk just to collect the message, and mapDrives maps it
 * on the real machine and drops the same message. journalKey follows the order in which mapDrives
 * settles drive C:, so a change to one needs the same change in the other.
 */
#include "term/host_setup.h"

#include <cstdlib>
#include <filesystem>

#include "fat/image_file.h"
#include "model/visible_text.h"
#include "term/terminfo.h"

namespace term {

DisplaySetup displayFromEnvironment(bool monoOption) {
  const char* termName = std::getenv("TERM");
  // A terminal without a known colour count gets 8, the least that chooseColourMode still draws in
  // colour.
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

namespace {

// The image's drive on `disk`: empty, or why it is read-only or missing.
std::string mapImage(pc::Disk& disk, const ImageDriveOption& image, bool& mapped) {
  std::string message;
  auto device = fat::openImageFile(image.file, message);
  // An image that does not open stops here with the opener's message. One that maps may still
  // leave a message, so `mapped` and not an empty message tells whether the drive exists.
  mapped = device && disk.mapImage(image.drive, std::move(device), image.partition, message);
  return message;
}

}  // namespace

std::vector<std::string> imageDriveNotices(const HostOptions& options) {
  std::vector<std::string> notices;
  for (const auto& image : options.images) {
    pc::Disk scratch;
    bool mapped = false;
    const std::string message = mapImage(scratch, image, mapped);
    if (message.empty()) continue;
    std::string line = "mme: ";
    line += static_cast<char>('A' + image.drive);
    line.append(": ").append(mme::visibleText(image.file.string())).append(": ").append(message);
    if (mapped) line += "; the drive is read-only";
    notices.push_back(line);
  }
  return notices;
}

void mapDrives(pc::Machine& machine, const HostOptions& options) {
  for (const auto& [drive, dir] : options.drives) machine.disk.mapDrive(drive, dir);
  for (const auto& image : options.images) {
    bool mapped = false;
    mapImage(machine.disk, image, mapped);
  }
  // The start directory comes after the --drive options, as in journalKey, where it replaces an
  // option's folder for C:.
  if (options.file.empty()) return;
  machine.disk.mapDrive(options.start.drive, options.start.directory);
  machine.disk.selectDrive(options.start.drive);
}

std::string journalKey(const HostOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Drive 2 is C:. The working directory stands for it until an option, and then the start file's
  // directory, replaces it.
  fs::path driveC = fs::current_path(ec);
  for (const auto& [drive, dir] : options.drives)
    if (drive == 2) driveC = dir;
  const bool startFile = !options.file.empty();
  if (startFile && options.start.drive == 2) driveC = options.start.directory;
  // Links and dots are resolved in the part of the path that exists, so that two spellings of one
  // folder give one key. Editing A.TMT in /w on C: gives "C: /w", a line break and "file
  // /w/A.TMT"; without a DOS name the first line is the whole key.
  std::string key = "C: " + fs::weakly_canonical(fs::absolute(driveC, ec), ec).string();
  if (startFile && !options.start.dosName.empty())
    key += "\nfile " +
           (fs::weakly_canonical(options.start.directory, ec) / options.start.dosName).string();
  return key;
}

}  // namespace term
