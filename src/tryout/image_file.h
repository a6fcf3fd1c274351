// The image to try, read from a host path and checked whole before the screen is taken.
#pragma once

#include <string>

#include "formats/image_reader.h"

namespace tryout {

// How the messages name the file, and what they advise when it is a menu text file.
struct ImageFileNaming {
  std::string name;        // the file as its user knows it: a host path, or the PC's C:NAME.TMU
  std::string textAdvice;  // the way from a menu text file to its image
};

// Reads and checks the image at `path`. False with `error` (one line: the file's name, and
// the byte offset where the image goes wrong or why the file cannot be read) when it is no
// well-formed image.
bool loadImageFile(const std::string& path, const ImageFileNaming& naming,
                   mme::ImageContents& image, std::string& error);

// The same for a file named by its host path, which mmetool compiles.
bool loadImageFile(const std::string& path, mme::ImageContents& image, std::string& error);

}  // namespace tryout
