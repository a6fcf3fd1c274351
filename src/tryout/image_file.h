// The image to try, read from a host path and checked whole before the screen is taken.
#pragma once

#include <string>

#include "formats/image_reader.h"

namespace tryout {

// Reads and checks the image at `path`. False with `error` (one line: the path, and the
// byte offset where the image goes wrong or why the file cannot be read) when it is no
// well-formed image.
bool loadImageFile(const std::string& path, mme::ImageContents& image, std::string& error);

}  // namespace tryout
