// mmetool: the menu data formats from the command line. Compiles a menu text file into
// its image, writes a text file again as Save would, and lists what an image holds.
// Paths are host paths, taken as given.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_report.h"
#include "formats/image_dump.h"
#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/document.h"
#include "model/version.h"
#include "tools/host_files.h"

using mmetool::readHostFile;
using mmetool::writeHostFile;

namespace {

constexpr const char* kUsage =
    "usage: mmetool compile [-o OUT] FILE.TMT   write the compiled image (default FILE.TMU)\n"
    "       mmetool format [-o OUT] FILE.TMT    write the text file again as Save writes it\n"
    "                                           (default standard output)\n"
    "       mmetool dump FILE.TMU               list what a compiled image holds\n"
    "       mmetool --help | --version\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Command {
  std::string name;
  std::string input;
  std::optional<std::string> output;
};

class StderrReporter final : public mme::FormatReporter {
 public:
  explicit StderrReporter(std::string path) : path_(std::move(path)) {}
  void fail(const char* message) override {
    std::cerr << "mmetool: " << path_ << ": " << message << "\n";
  }

 private:
  std::string path_;
};

int usageError(const std::string& problem) {
  std::cerr << "mmetool: " << problem << " (try 'mmetool --help')\n";
  return kExitUsage;
}

// The command line, or the exit status of a usage error.
std::optional<Command> parseCommand(const std::vector<std::string>& args, int& status) {
  status = kExitUsage;
  if (args.empty()) {
    usageError("no command given");
    return std::nullopt;
  }
  Command command{args[0], {}, {}};
  if (command.name != "compile" && command.name != "format" && command.name != "dump") {
    usageError("unknown command '" + command.name + "'");
    return std::nullopt;
  }
  bool haveInput = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" && command.name != "dump") {
      if (i + 1 == args.size() || command.output) {
        usageError(command.output ? "-o given twice" : "-o needs a file name");
        return std::nullopt;
      }
      command.output = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      usageError("unknown option '" + args[i] + "'");
      return std::nullopt;
    } else if (haveInput) {
      usageError("more than one input file");
      return std::nullopt;
    } else {
      command.input = args[i];
      haveInput = true;
    }
  }
  if (!haveInput) {
    usageError(command.name + " needs an input file");
    return std::nullopt;
  }
  return command;
}

// Reads a text file as Load does, and lays it out as Save does.
bool loadMenuText(const std::string& path, mme::MenuData& doc) {
  StderrReporter reporter(path);
  const auto bytes = readHostFile(path);
  if (!bytes) {
    reporter.fail(mme::kTextCannotOpen);
    return false;
  }
  mme::EditorState state;
  mme::initDocument(doc, state);
  if (mme::readMenuText(doc, *bytes, reporter) != 0) return false;
  mme::checkDocument(doc);
  mme::layoutImage(doc);
  return true;
}

int compile(const Command& command) {
  mme::MenuData doc;
  if (!loadMenuText(command.input, doc)) return kExitFailure;
  const std::string output =
      command.output.value_or(std::filesystem::path(command.input).replace_extension(".TMU"));
  StderrReporter reporter(command.input);
  mme::MemorySink image;
  uint8_t imageTooLarge = 0xFF;
  if (mme::writeImage(doc, image, reporter, imageTooLarge) != 0) return kExitFailure;
  return writeHostFile(output, image.data.data(), image.data.size()) ? 0 : kExitFailure;
}

int format(const Command& command) {
  mme::MenuData doc;
  if (!loadMenuText(command.input, doc)) return kExitFailure;
  const std::string text = mme::menuTextBytes(doc);
  if (command.output)
    return writeHostFile(*command.output, text.data(), text.size()) ? 0 : kExitFailure;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int dump(const Command& command) {
  const auto bytes = readHostFile(command.input);
  if (!bytes) {
    std::cerr << "mmetool: " << command.input << ": cannot open (" << std::strerror(errno) << ")\n";
    return kExitFailure;
  }
  std::string listing;
  std::string error;
  if (!mme::dumpImage(*bytes, listing, error)) {
    std::cerr << "mmetool: " << command.input << ": not a well-formed image: " << error << "\n";
    return kExitFailure;
  }
  std::cout << listing << std::flush;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "mmetool " << mme::kVersion << "\n";
    return 0;
  }
  int status = 0;
  const std::optional<Command> command = parseCommand(args, status);
  if (!command) return status;
  if (command->name == "compile") return compile(*command);
  if (command->name == "format") return format(*command);
  return dump(*command);
}
