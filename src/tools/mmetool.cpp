// mmetool: the menu data formats from the command line. Compiles a menu text file into
// its image, writes a text file again as Save would, lists what an image holds, turns a
// text file into readable source and back, rebuilds a text file from an image and checks
// a hand-edited text file. Paths are host paths, taken as given.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/format_report.h"
#include "formats/image_decompile.h"
#include "formats/image_dump.h"
#include "formats/memory_sink.h"
#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "model/checks.h"
#include "model/document.h"
#include "model/version.h"
#include "model/visible_text.h"
#include "tools/file_kinds.h"
#include "tools/host_files.h"

using mmetool::MenuFileKind;
using mmetool::readHostFile;
using mmetool::writeHostFile;

namespace {

// Each command as the usage lists it: its synopsis and what it does.
struct CommandUsage {
  const char* name;
  const char* synopsis;
  const char* does;
};

constexpr CommandUsage kCommands[] = {
    {"compile", "compile [-o OUT] FILE.TMT", "write the compiled image (default FILE.TMU)"},
    {"format", "format [-o OUT] FILE.TMT", "write the text file again as Save writes it"},
    {"dump", "dump FILE.TMU", "list what a compiled image holds"},
    {"export", "export [-o OUT] FILE.TMT", "write the menus as readable source"},
    {"import", "import [-o OUT] FILE", "make the text file of a source (default FILE.TMT)"},
    {"decompile", "decompile [-o OUT] FILE.TMU", "rebuild the text file of an image"},
    {"check", "check FILE.TMT", "list what Load would correct or guess"},
};

constexpr const char* kSeeManual =
    "See mmetool(1) for the source form, the checks and the exit status.\n";
constexpr const char* kImagePaths =
    "A FILE or OUT of the form IMAGE::NAME.EXT is a file in the root directory of a FAT disk\n"
    "image (IMAGE@N::NAME.EXT: in its partition N), written as mme saves into one.\n";

std::string usageLine(const char* lead, const CommandUsage& c) {
  std::string line = lead;
  line.append("mmetool ").append(c.synopsis);
  line.resize(std::max<size_t>(line.size() + 1, 44), ' ');
  return line.append(c.does).append("\n");
}

std::string usageText() {
  std::string text;
  for (const CommandUsage& c : kCommands)
    text += usageLine(text.empty() ? "usage: " : "       ", c);
  return text.append("       mmetool --help | --version\n").append(kImagePaths).append(kSeeManual);
}

const CommandUsage* findCommand(const std::string& name) {
  for (const CommandUsage& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

bool asksForHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCheckTrouble = 2;  // check: the file cannot be checked, as diff and grep say

struct Command {
  std::string name;
  std::string input;
  std::optional<std::string> output;
};

class StderrReporter final : public mme::FormatReporter {
 public:
  explicit StderrReporter(std::string path) : path_(std::move(path)) {}
  void fail(const char* message) override {
    std::cerr << "mmetool: " << mme::visibleText(path_) << ": " << message << "\n";
  }

 private:
  std::string path_;
};

int usageError(const std::string& problem) {
  std::cerr << "mmetool: " << mme::visibleText(problem) << " (try 'mmetool --help')\n";
  return kExitUsage;
}

bool takesOutput(const std::string& name) {
  return name != "dump" && name != "check";
}

// The command line, or the exit status of a usage error.
std::optional<Command> parseCommand(const std::vector<std::string>& args, int& status) {
  status = kExitUsage;
  if (args.empty()) {
    usageError("no command given");
    return std::nullopt;
  }
  Command command{args[0], {}, {}};
  if (findCommand(command.name) == nullptr) {
    usageError("unknown command '" + command.name + "'");
    return std::nullopt;
  }
  bool haveInput = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" && takesOutput(command.name)) {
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

// False, with the message, when the bytes are plainly another kind of menu file.
bool isKind(const std::string& path, std::span<const uint8_t> bytes, MenuFileKind wants) {
  const std::optional<std::string> message = wrongKindMessage(path, bytes, wants);
  if (message) std::cerr << "mmetool: " << mme::visibleText(*message) << "\n";
  return !message;
}

// Reads a text file as Load does, and lays it out as Save does.
bool loadMenuText(const std::string& path, mme::MenuData& doc) {
  StderrReporter reporter(path);
  const auto bytes = readHostFile(path, mme::kMaxTextFileSize, mme::kTextCannotOpen);
  if (!bytes || !isKind(path, *bytes, MenuFileKind::MenuText)) return false;
  mme::EditorState state;
  mme::initDocument(doc, state);
  if (mme::readMenuText(doc, *bytes, reporter) != 0) return false;
  mme::checkDocument(doc);
  mme::layoutImage(doc);
  return true;
}

// Writes to -o, or to standard output.
int writeOutput(const Command& command, const std::string& bytes) {
  if (command.output)
    return writeHostFile(*command.output, bytes.data(), bytes.size()) ? 0 : kExitFailure;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

// -o, or the input's name with `extension` in place of its own.
std::string outputBeside(const Command& command, const char* extension) {
  return command.output.value_or(std::filesystem::path(command.input).replace_extension(extension));
}

int compile(const Command& command) {
  mme::MenuData doc;
  if (!loadMenuText(command.input, doc)) return kExitFailure;
  const std::string output = outputBeside(command, ".TMU");
  StderrReporter reporter(command.input);
  mme::MemorySink image;
  uint8_t imageTooLarge = 0xFF;
  if (mme::writeImage(doc, image, reporter, imageTooLarge) != 0) return kExitFailure;
  return writeHostFile(output, image.data.data(), image.data.size()) ? 0 : kExitFailure;
}

int format(const Command& command) {
  mme::MenuData doc;
  if (!loadMenuText(command.input, doc)) return kExitFailure;
  return writeOutput(command, mme::menuTextBytes(doc));
}

int dump(const Command& command) {
  const auto bytes = readHostFile(command.input, mme::kMaxImageSize);
  if (!bytes) return kExitFailure;
  std::string listing;
  std::string error;
  if (!mme::dumpImage(*bytes, listing, error)) {
    if (!isKind(command.input, *bytes, MenuFileKind::MenuImage)) return kExitFailure;
    std::cerr << "mmetool: " << mme::visibleText(command.input)
              << ": not a well-formed image: " << error << "\n";
    return kExitFailure;
  }
  std::cout << listing << std::flush;
  return 0;
}

int exportSource(const Command& command) {
  mme::MenuData doc;
  if (!loadMenuText(command.input, doc)) return kExitFailure;
  return writeOutput(command, mme::menuSourceText(doc));
}

// Lays the document out as Save does; a pop-up that the layout moves back onto the screen
// is a warning, for the source said where it stands.
void layOutTellingMoves(const std::string& path, mme::MenuData& doc) {
  std::vector<std::pair<int16_t, int16_t>> placed;
  for (const mme::PopupMenu* m = doc.menus.first; m->next != nullptr; m = m->next)
    placed.emplace_back(m->x, m->y);
  mme::layoutImage(doc);
  int number = 1;
  for (const mme::PopupMenu* m = doc.menus.first; m->next != nullptr; m = m->next, ++number) {
    const auto [x, y] = placed[static_cast<size_t>(number - 1)];
    if (m->x == x && m->y == y) continue;
    std::cerr << "mmetool: " << mme::visibleText(path) << ": warning: menu " << number << " "
              << mme::quotedTitle({m->title, strnlen(m->title, mme::kMaxTitle)}) << " at " << x
              << " " << y << " is moved to " << m->x << " " << m->y << " to stay on the screen\n";
  }
}

int importSource(const Command& command) {
  const auto bytes = readHostFile(command.input, mme::kMaxSourceSize);
  if (!bytes || !isKind(command.input, *bytes, MenuFileKind::MenuSource)) return kExitFailure;
  const std::string output = outputBeside(command, ".TMT");
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  const std::string_view source(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (const auto error = mme::readMenuSource(source, doc)) {
    std::cerr << "mmetool: " << mme::visibleText(command.input) << ": " << error->text() << "\n";
    return kExitFailure;
  }
  layOutTellingMoves(command.input, doc);
  const std::string text = mme::menuTextBytes(doc);
  return writeHostFile(output, text.data(), text.size()) ? 0 : kExitFailure;
}

int decompile(const Command& command) {
  const auto bytes = readHostFile(command.input, mme::kMaxImageSize);
  if (!bytes) return kExitFailure;
  std::string text;
  if (const auto fault = mme::decompileImage(*bytes, text)) {
    if (!isKind(command.input, *bytes, MenuFileKind::MenuImage)) return kExitFailure;
    std::cerr << "mmetool: " << mme::visibleText(command.input)
              << ": cannot decompile: " << fault->text() << "\n";
    return kExitFailure;
  }
  const std::string output = outputBeside(command, ".TMT");
  std::error_code ignored;
  if (!command.output && std::filesystem::exists(output, ignored)) {
    std::cerr << "mmetool: " << mme::visibleText(output)
              << " exists; decompile does not write over it (give -o)\n";
    return kExitFailure;
  }
  return writeHostFile(output, text.data(), text.size()) ? 0 : kExitFailure;
}

// Every notice of a read, in file order, with the line of the offset.
class NoticeList final : public mme::TextReadObserver {
 public:
  explicit NoticeList(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  void notice(const mme::TextNotice& n) override { notices_.push_back(n); }

  // In file order; identical findings (a line end on every line) are told once, at the
  // first, with their count and the first places.
  void print(std::ostream& out) {
    std::stable_sort(notices_.begin(), notices_.end(),
                     [](const auto& a, const auto& b) { return a.offset < b.offset; });
    const bool hasLines = std::find(bytes_.begin(), bytes_.end(), '\n') != bytes_.end();
    struct Finding {
      std::string_view what;
      size_t offset;               // of the first
      std::vector<size_t> places;  // lines, or offsets in a file without any
    };
    std::vector<Finding> findings;
    std::map<std::string_view, size_t> findingOf;
    for (const mme::TextNotice& n : notices_) {
      const auto [at, fresh] = findingOf.try_emplace(n.what, findings.size());
      if (fresh) findings.push_back({n.what, n.offset, {}});
      findings[at->second].places.push_back(hasLines ? lineOf(n.offset) : n.offset);
    }
    for (const Finding& f : findings) {
      out << "offset " << f.offset;
      if (hasLines) out << ", line " << f.places.front();
      out << ": " << f.what;
      if (f.places.size() > 1) out << " (" << placesText(f.places, hasLines) << ")";
      out << "\n";
    }
  }
  bool empty() const { return notices_.empty(); }

 private:
  // Lines end with LF (the file's LF CR).
  size_t lineOf(size_t offset) const {
    const auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(offset, bytes_.size()));
    return 1 + static_cast<size_t>(std::count(bytes_.begin(), end, '\n'));
  }

  // "48 times, on lines 1, 2, 3 and 45 more"
  static std::string placesText(const std::vector<size_t>& places, bool lines) {
    constexpr size_t kShown = 3;
    std::string text =
        std::to_string(places.size()) + " times, " + (lines ? "on lines " : "at offsets ");
    const size_t shown = std::min(places.size(), kShown);
    for (size_t i = 0; i < shown; ++i) {
      if (i > 0) text += i + 1 == shown && shown == places.size() ? " and " : ", ";
      text += std::to_string(places[i]);
    }
    if (places.size() > shown) text += " and " + std::to_string(places.size() - shown) + " more";
    return text;
  }

  std::span<const uint8_t> bytes_;
  std::vector<mme::TextNotice> notices_;
};

struct CollectingReporter final : mme::FormatReporter {
  void fail(const char* message) override { failure = message; }
  std::string failure;
};

// 0 with nothing to say, 1 with findings (Load refusing the file is one), else trouble.
int check(const Command& command) {
  const auto bytes = readHostFile(command.input, mme::kMaxTextFileSize);
  if (!bytes || !isKind(command.input, *bytes, MenuFileKind::MenuText)) return kExitCheckTrouble;
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  NoticeList notices(*bytes);
  CollectingReporter reporter;
  const bool loads = mme::readMenuText(doc, *bytes, reporter, &notices) == 0;
  notices.print(std::cout);
  if (!loads) std::cout << "Load refuses this file: " << reporter.failure << "\n";
  std::cout << std::flush;
  return loads && notices.empty() ? 0 : kExitFailure;
}

// Where a command writes: -o, the default beside the input, or standard output ("-");
// nothing for the commands that only list.
std::optional<std::string> outputOf(const Command& command) {
  if (!takesOutput(command.name)) return std::nullopt;
  if (command.name == "compile") return outputBeside(command, ".TMU");
  if (command.name == "import" || command.name == "decompile") return outputBeside(command, ".TMT");
  return command.output.value_or("-");
}

// True, with the message, when the output is the input itself (by device and inode, so a
// second name or a link does not hide it): writing it would destroy what is read.
bool writesOverInput(const Command& command) {
  const std::optional<std::string> output = outputOf(command);
  if (!output || !mmetool::sameHostFile(command.input, *output)) return false;
  std::cerr << "mmetool: " << (*output == "-" ? "standard output" : mme::visibleText(*output))
            << ": " << command.name << " would write over its own input; give -o another file\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  mmetool::setUpHostFiles();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && asksForHelp(args[0])) {
    std::cout << usageText();
    return 0;
  }
  // COMMAND --help, wherever it stands after the command: that command's usage alone.
  if (!args.empty() && findCommand(args[0]) != nullptr &&
      std::any_of(args.begin() + 1, args.end(), asksForHelp)) {
    std::cout << usageLine("usage: ", *findCommand(args[0])) << kSeeManual;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "mmetool " << mme::kVersion << "\n";
    return 0;
  }
  int status = 0;
  const std::optional<Command> command = parseCommand(args, status);
  if (!command) return status;
  if (writesOverInput(*command)) return kExitFailure;
  if (command->name == "compile") return compile(*command);
  if (command->name == "format") return format(*command);
  if (command->name == "export") return exportSource(*command);
  if (command->name == "import") return importSource(*command);
  if (command->name == "decompile") return decompile(*command);
  // check's status 2 is trouble, as a listing that did not arrive is.
  if (command->name == "check") {
    const int status = check(*command);
    return mmetool::finishStandardOutput() ? status : 2;
  }
  return dump(*command);
}
