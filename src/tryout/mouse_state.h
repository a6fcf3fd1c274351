// The driver's current mouse state as the try-out keeps it, an option's own state laid
// over it, and motion judged against the sensitivities.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/image_reader.h"
#include "model/document.h"

namespace tryout {

// What each of the seven slots does now (offsets into the image: 0 none, else a block),
// and the sensitivities in mickeys.
struct CurrentState {
  uint16_t targets[mme::kSlotCount] = {};
  uint16_t xSensitivity = 0;
  uint16_t ySensitivity = 0;
};

// The state the image's header sets up.
CurrentState globalState(const mme::ImageContents& image);

// An option's own state laid over the current one: a no-change slot, and a sensitivity
// of 0, keep what they had.
void applyOwnState(CurrentState& current, const mme::ImageMouseState& own);

// Motion along each axis is added up, signed, in mickeys. Each time a sum reaches the
// sensitivity of its axis one way, the movement slot of that direction fires once and
// the sensitivity is taken off the sum; the rest carries over, and motion back the other
// way first takes off what was added. A sensitivity of 0 counts as 1.
struct MotionJudge {
  int sumX = 0;
  int sumY = 0;

  void reset() { sumX = sumY = 0; }
  // The movement slots that fire for this motion, horizontal ones first.
  std::vector<mme::Slot> add(int dx, int dy, const CurrentState& state);
};

}  // namespace tryout
