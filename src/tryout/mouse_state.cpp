#include "tryout/mouse_state.h"

#include <algorithm>

#include "formats/menu_image.h"

namespace tryout {

namespace {

// Fires `towards` or `back` for each whole sensitivity in `sum`, keeping the rest.
void judgeAxis(int& sum, int delta, uint16_t sensitivity, mme::Slot towards, mme::Slot back,
               std::vector<mme::Slot>& fired) {
  const int step = std::max<int>(sensitivity, 1);
  sum += delta;
  for (; sum >= step; sum -= step) fired.push_back(towards);
  for (; sum <= -step; sum += step) fired.push_back(back);
}

}  // namespace

CurrentState globalState(const mme::ImageContents& image) {
  CurrentState s;
  std::copy_n(image.header, mme::kSlotCount, s.targets);
  s.xSensitivity = image.header[mme::kSlotCount];
  s.ySensitivity = image.header[mme::kSlotCount + 1];
  return s;
}

void applyOwnState(CurrentState& current, const mme::ImageMouseState& own) {
  for (int slot = 0; slot < mme::kSlotCount; ++slot)
    if (own.targets[slot] != mme::kNoChangeOffset) current.targets[slot] = own.targets[slot];
  if (own.xSensitivity != 0) current.xSensitivity = own.xSensitivity;
  if (own.ySensitivity != 0) current.ySensitivity = own.ySensitivity;
}

std::vector<mme::Slot> MotionJudge::add(int dx, int dy, const CurrentState& state) {
  std::vector<mme::Slot> fired;
  judgeAxis(sumX, dx, state.xSensitivity, mme::Rt_Active, mme::Lt_Active, fired);
  // Rows count downwards: motion with a positive dy is a move down.
  judgeAxis(sumY, dy, state.ySensitivity, mme::Dn_Active, mme::Up_Active, fired);
  return fired;
}

}  // namespace tryout
