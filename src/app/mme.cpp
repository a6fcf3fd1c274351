// mme: the editor on a virtual PC, shown in the terminal it is started from; or, with
// --try, the try-out of a compiled image on the same PC. The one place where the terminal
// host meets the editor and the try-out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "model/version.h"
#include "model/visible_text.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "shell/main_loop.h"
#include "term/file_journal.h"
#include "term/host_setup.h"
#include "term/options.h"
#include "term/terminal.h"
#include "term/terminal_host.h"
#include "term/try_log.h"
#include "tryout/image_file.h"
#include "tryout/try_out.h"

namespace {

// As a shell reports a program that SIGINT ended.
constexpr int kEndedByCtrlC = 130;

void run(pc::Host& host, const term::HostOptions& options, pc::MachineConfig config) {
  pc::Machine machine(host, config);
  term::mapDrives(machine, options);
  try {
    mme::runEditor(machine, options.start.dosName);
  } catch (const pc::PowerOff&) {
  }
}

// The image is read and checked whole, the terminal looked for and the log opened before
// the terminal is taken, so that a refusal is one line on a terminal as it was and leaves
// nothing behind. A log that cannot be written ends the try-out; its message comes once the
// terminal is given back.
int tryImage(const term::HostOptions& options, term::ColourMode colours, pc::MachineConfig config,
             bool mayAskForSize) {
  mme::ImageContents image;
  std::string error;
  if (!tryout::loadImageFile(options.tryImage, image, error)) {
    std::fprintf(stderr, "mme: %s\n", error.c_str());
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("mme: --try needs a terminal on standard input and output\n", stderr);
    return 1;
  }
  term::TryLog log;
  if (!options.tryLog.empty() && !log.open(options.tryLog, options.tryImage, error)) {
    std::fprintf(stderr, "mme: %s\n", error.c_str());
    return 1;
  }
  tryout::TryOutConfig tryConfig{options.tryImage, nullptr, nullptr};
  if (log.isOpen()) {
    tryConfig.log = [&log](const std::string& line) { log.add(line); };
    // A script may read the log while the try-out runs: each round is written as it ends.
    tryConfig.endOfRound = [&log] { return log.flush(); };
  }
  {
    term::TerminalHost host(STDIN_FILENO, STDOUT_FILENO, colours, mayAskForSize);
    pc::Machine machine(host, config);
    term::mapDrives(machine, options);
    try {
      tryout::runTryOut(machine, image, tryConfig);
    } catch (const pc::PowerOff&) {
    }
  }
  if (!log.close()) {
    std::fprintf(stderr, "mme: %s\n", log.failure().c_str());
    return 1;
  }
  return 0;
}

int runMme(int argc, char** argv) {
  const term::ParsedOptions parsed = term::parseOptions({argv + 1, argv + argc});
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  const term::HostOptions& options = parsed.options;
  if (options.help) {
    std::fputs(term::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("mme %s\n", mme::kVersion);
    return 0;
  }

  const term::DisplaySetup display = term::displayFromEnvironment(options.mono);
  const pc::MachineConfig config{display.colours == term::ColourMode::Monochrome};
  if (!options.tryImage.empty())
    return tryImage(options, display.colours, config, display.mayAskForSize);
  // Seen before the screen is taken, and again once it is given back.
  for (const std::string& line : term::imageDriveNotices(options))
    std::fprintf(stderr, "%s\n", line.c_str());

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // Without a terminal there is nothing to point with: the machine has no mouse driver,
    // and what the editor says before it ends ("Cannot find ... Mouse") goes to standard
    // output.
    pc::NullHost host;
    host.mouse = false;
    host.output = [](std::string_view bytes) { term::writeAll(STDOUT_FILENO, bytes); };
    run(host, options, config);
    std::fflush(stdout);
    std::fputs("mme: a terminal is needed on standard input and output\n", stderr);
    return 1;
  }
  // Unsaved work is kept for the next start on the same place, whatever ends this one.
  term::FileJournal journal(term::journalFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                            term::journalKey(options));
  term::TerminalHost host(STDIN_FILENO, STDOUT_FILENO, display.colours, display.mayAskForSize);
  host.keepWorkIn(&journal);
  run(host, options, config);
  journal.flush();
  return host.endRequested() ? kEndedByCtrlC : 0;
}

}  // namespace

// A failure leaves by way of the host's destructor, which gives the terminal back, so that
// its message is not lost on the alternate screen.
// A signal sent to end mme ends it once the terminal is back (and the work kept), as that
// signal does.
int main(int argc, char** argv) {
  int status = 1;
  try {
    status = runMme(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mme: %s\n", mme::visibleText(e.what()).c_str());  // may quote a path
  }
  std::fflush(stdout);
  term::raiseEndingSignal();
  return status;
}
