#pragma once

#include <cstdint>

namespace vexa {

// The sensitivity level, and the detection threshold that goes with it.
struct Sensitivity {
  uint16_t normal_threshold = 0;
  uint16_t high_threshold = 0;
  bool high = false;
  uint16_t threshold = 0;  // the one in use
};

// 0 selects normal and 1 high sensitivity. A larger value is itself the threshold, and counts as
// high sensitivity unless it lies above the high threshold. A negative value changes nothing.
void select_level_threshold(Sensitivity& sensitivity, int16_t value);

}  // namespace vexa
