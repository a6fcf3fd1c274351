// The frame writer in its first, plainest form: a fresh pen from the defaults for every
// frame, each SGR built as text. Kept only as the oracle the real writer's screens are
// compared with.
#pragma once

#include <string>

#include "pc/machine.h"
#include "term/frame_writer.h"

namespace mmetest {

std::string referenceFrameBytes(const pc::Frame* last, const pc::Frame& next,
                                term::ColourMode mode);

}  // namespace mmetest
