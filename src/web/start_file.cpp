#include "web/start_file.h"

#include <optional>

#include "pc/disk.h"
#include "web/dos_spelling.h"

namespace web {

std::string startFileName(const std::string& name, std::string& error) {
  // The page's address spells the name in UTF-8, as the browser's file system does.
  std::string dos = dosNameOf(name).value_or(std::string());
  const size_t dot = dos.find('.');
  const std::string extension = dot == std::string::npos ? "" : dos.substr(dot);
  if (!dos.empty() && (extension.empty() || extension == ".TMU")) dos = dos.substr(0, dot) + ".TMT";
  if (!pc::isValidDosName(dos) || !dos.ends_with(".TMT")) {
    error = name + ": not a menu text file the PC can name (NAME.TMT, 8 + 3 characters)";
    return {};
  }
  return dos;
}

}  // namespace web
