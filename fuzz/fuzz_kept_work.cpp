// The record of unsaved work read from any bytes: never a crash, and whatever it accepts
// writes back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/kept_work.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  mme::KeptWork work;
  if (mme::readKeptWork(bytes, work) && mme::keptWorkBytes(work) != bytes) std::abort();
  return 0;
}
