#include "web/start_file.h"

#include <algorithm>

#include "pc/disk.h"

namespace web {

std::string startFileName(const std::string& name, std::string& error) {
  std::string dos = name;
  std::transform(dos.begin(), dos.end(), dos.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  const size_t dot = dos.find('.');
  const std::string extension = dot == std::string::npos ? "" : dos.substr(dot);
  if (extension.empty() || extension == ".TMU") dos = dos.substr(0, dot) + ".TMT";
  const bool ascii = std::all_of(dos.begin(), dos.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii || !pc::isValidDosName(dos) || !dos.ends_with(".TMT")) {
    error = name + ": not a menu text file the PC can name (NAME.TMT, 8 + 3 characters)";
    return {};
  }
  return dos;
}

}  // namespace web
