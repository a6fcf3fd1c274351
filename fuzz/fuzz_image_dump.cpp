// Any byte stream as a compiled menu image, listed by mmetool's dump and decompiled.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/image_decompile.h"
#include "formats/image_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string listing, error;
  const std::span<const uint8_t> image(data, size);
  mme::dumpImage(image, listing, error);
  std::string text;
  mme::decompileImage(image, text);
  return 0;
}
