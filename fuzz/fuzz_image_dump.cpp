// Any byte stream as a compiled menu image, listed by mmetool's dump.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/image_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string listing, error;
  mme::dumpImage(std::span<const uint8_t>(data, size), listing, error);
  return 0;
}
