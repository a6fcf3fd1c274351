// The terminal input decoder in its first form: a vector of events for every sequence and
// a growing vector of parameters. Kept only as the oracle the real decoder is compared with.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "term/decoder.h"

namespace mmetest {

struct ReferenceDecodeResult {
  std::vector<term::InputEvent> events;
  size_t consumed = 0;
  bool escPending = false;
  bool discarding = false;
};

ReferenceDecodeResult referenceDecodeInput(std::string_view bytes, bool escTimedOut,
                                           bool discarding = false,
                                           term::InputDialect dialect = {});

}  // namespace mmetest
