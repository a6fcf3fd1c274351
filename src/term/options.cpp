/*
 * Reads the command line into HostOptions and chooses the display from facts the caller has
 * gathered. parseOptions takes the arguments in order through readArgument and stops at the first
 * error, then checkTogether tests what only the whole set can show and finds the start file on the
 * drives. Errors travel as text, and an empty string means success. Images are opened here just to
 * check them: the options keep the path and partition, not the device.
 */
#include "term/options.h"

#include <cctype>
#include <string_view>
#include <system_error>

#include "fat/image_file.h"
#include "fat/volume.h"
#include "model/visible_text.h"

namespace term {

const char* const kUsage =
    "Usage: mme [--drive X=DIR|X=IMAGE]... [--mono] [FILE.TMT | FILE.TMU | DIR]\n"
    "       mme --try FILE.TMU [--try-log FILE] [--drive X=DIR]... [--mono]\n"
    "  FILE.TMT       edit FILE.TMT, loaded as Load does (a new document of that name when\n"
    "                 there is none); FILE.TMU means the FILE.TMT beside it. Its directory,\n"
    "                 or DIR, is the current drive: C:, or the drive --drive gave it\n"
    "  --drive X=DIR  map drive X: to directory DIR (C: is the working directory unless mapped)\n"
    "  --drive X=IMAGE  map drive X: to the root directory of a FAT disk image: a floppy or a\n"
    "                 volume, or a disk's first FAT partition (IMAGE@N: partition N, 1 to 4)\n"
    "  --mono         a monochrome display (also with NO_COLOR set)\n"
    "  --try FILE.TMU try a compiled image: a preview of what it asks the driver to do\n"
    "  --try-log FILE with --try, write one line per event (keys sent, menus opened) to FILE\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "In the editor, Ctrl+C twice within 3 seconds ends mme (changes since the last save are\n"
    "lost), except while a title, number or file name is typed or keys are recorded.\n";

namespace {

// "X=IMAGE": an image whose volume can be found; an error text otherwise.
std::string addImageDrive(HostOptions& o, int drive, const std::string& value) {
  // The first two characters are the drive letter and '=', which addDrive has already checked.
  const fat::ImageName name = fat::parseImageName(value.substr(2));
  const std::string prefix =
      "mme: --drive " + value.substr(0, 1) + ": '" + mme::visibleText(value.substr(2)) + "': ";
  std::string error;
  auto device = fat::openImageFile(name.file, error);
  if (!device) return prefix + error;
  // The volume is read for its error alone and then dropped, so that a wrong partition is reported
  // while the options are parsed.
  if (!fat::Volume::read(*device, name.partition, error)) return prefix + error;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name.file, ec);
  // If the path cannot be made absolute, it is kept as given.
  o.images.push_back({drive, ec ? name.file : absolute, name.partition});
  return {};
}

// "X=DIR" or "X=IMAGE": the drive and its directory or image, made absolute, in place of
// what an earlier option gave that drive; an error text otherwise.
std::string addDrive(HostOptions& o, const std::string& value) {
  // At least one character must follow the '='. The casts matter because isalpha and toupper are
  // undefined for negative char values. "c=/tmp" passes and gives drive 2.
  if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0])))
    return "mme: --drive wants X=DIR or X=IMAGE, not '" + mme::visibleText(value) + "'";
  const int drive = std::toupper(static_cast<unsigned char>(value[0])) - 'A';
  // Both lists are cleared because a later option may turn a directory drive into an image drive
  // or the reverse. This keeps one entry at most for a drive across the two lists.
  std::erase_if(o.images, [drive](const ImageDriveOption& i) { return i.drive == drive; });
  std::erase_if(o.drives, [drive](const auto& d) { return d.first == drive; });
  const std::filesystem::path dir = value.substr(2);
  std::error_code ec;
  // The whole text is tried as a directory first, so that a directory named disk@1 is not taken
  // for partition 1 of an image named disk.
  if (!std::filesystem::is_directory(dir, ec)) {
    const fat::ImageName name = fat::parseImageName(dir.string());
    if (std::filesystem::is_regular_file(name.file, ec)) return addImageDrive(o, drive, value);
    return "mme: --drive " + value.substr(0, 1) + ": '" + mme::visibleText(dir.string()) +
           "' is no directory or disk image";
  }
  const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  o.drives.emplace_back(drive, ec ? dir : absolute);
  return {};
}

// A name that is no option: the one file to open.
std::string addFile(HostOptions& o, const std::string& name) {
  // An empty name must be refused here, since an empty `file` means that none was given.
  if (name.empty()) return "mme: an empty name names no file";
  if (!o.file.empty())
    return "mme: one file at a time, not '" + mme::visibleText(o.file) + "' and '" +
           mme::visibleText(name) + "'";
  o.file = name;
  return {};
}

// What the options say together, once each is read; the file is then found on the drives.
std::string checkTogether(HostOptions& o) {
  if (!o.tryLog.empty() && o.tryImage.empty()) return "mme: --try-log goes with --try FILE.TMU";
  if (!o.file.empty() && !o.tryImage.empty())
    return "mme: --try takes its image alone, not '" + mme::visibleText(o.file) + "' as well";
  // With --help or --version the file is not looked for, so that a bad name cannot keep either
  // from being answered.
  if (!o.file.empty() && !o.help && !o.version) {
    // A drive on an image is taken as well.
    auto taken = o.drives;
    for (const auto& image : o.images) taken.emplace_back(image.drive, image.file);
    return resolveStartFile(o.file, taken, o.start);
  }
  return {};
}

// The argument at i, and the value after it for an option that takes one (i then stays on
// the value); an error text, or empty.
std::string readArgument(HostOptions& o, const std::vector<std::string>& args, size_t& i,
                         bool& optionsEnded) {
  const std::string& a = args[i];
  std::string error;
  // After "--" even a name that starts with a dash is a file. An empty argument has no dash and so
  // reaches addFile, which refuses it.
  if (optionsEnded || !a.starts_with("-")) {
    error = addFile(o, a);
  } else if (a == "--") {
    optionsEnded = true;
  } else if (a == "--mono") {
    o.mono = true;
  } else if (a == "--help") {
    o.help = true;
  } else if (a == "--version") {
    o.version = true;
  } else if (a == "--drive") {
    if (i + 1 >= args.size())
      error = "mme: --drive wants X=DIR";
    else
      error = addDrive(o, args[++i]);
  } else if (a.starts_with("--drive=")) {
    error = addDrive(o, a.substr(8));
  } else if (a == "--try" || a == "--try-log") {
    // An empty value is refused because checkTogether reads an empty tryImage or tryLog as an
    // option not given.
    if (i + 1 >= args.size() || args[i + 1].empty())
      error = "mme: " + a + " wants a file";  // a is one of the two options
    else
      (a == "--try" ? o.tryImage : o.tryLog) = args[++i];
  } else {
    error = "mme: unknown option '" + mme::visibleText(a) + "' (try --help)";
  }
  return error;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions r;
  bool optionsEnded = false;
  // readArgument may move i on to an option's value, and ++i then steps past it. For --drive C=/w
  // A.TMT, i is 0, moves to 1 inside the call, and the next round starts at 2.
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i)
    r.error = readArgument(r.options, args, i, optionsEnded);
  if (r.error.empty()) r.error = checkTogether(r.options);
  return r;
}

ColourMode chooseColourMode(const DisplayFacts& f) {
  // NO_COLOR counts only when it is not empty. A terminal of exactly 8 colours passes and gets
  // Ansi16 unless COLORTERM promises more.
  if (f.monoOption || (f.noColor && *f.noColor) || f.terminalColours < 8)
    return ColourMode::Monochrome;
  // With both STY and TMUX set, tmux is taken as the one mme runs in, and COLORTERM is heeded.
  const bool insideScreen = f.sty && *f.sty && !(f.tmux && *f.tmux);
  const std::string_view colorTerm = f.colorTerm && !insideScreen ? f.colorTerm : "";
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColourMode::TrueColour;
  return ColourMode::Ansi16;
}

// The refusals come first, so an xterm started from a VTE terminal, which inherits VTE_VERSION,
// still gives false. Empty variables count as unset, and the prefix test also takes names such as
// rxvt-unicode.
bool takesSizeRequests(const TerminalFacts& f) {
  auto set = [](const char* v) { return v && *v; };
  if (set(f.sty) || set(f.tmux) || set(f.xtermVersion) || set(f.kittyWindow)) return false;
  const std::string_view termName = f.term ? f.term : "";
  return set(f.vteVersion) || termName.starts_with("rxvt");
}

}  // namespace term
