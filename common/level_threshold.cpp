/*
 * Sets the sensitivity flag and the threshold together from one value.
 */
#include "common/level_threshold.h"

namespace vexa {

void select_level_threshold(Sensitivity& sensitivity, int16_t value) {
  if (value > 1) {
    sensitivity.threshold = static_cast<uint16_t>(value);
    // With a high threshold of 40, 40 counts as high and 41 as normal.
    sensitivity.high = value <= sensitivity.high_threshold;
  } else if (value >= 0) {
    sensitivity.high = value == 1;
    sensitivity.threshold =
        sensitivity.high ? sensitivity.high_threshold : sensitivity.normal_threshold;
  }
}

}  // namespace vexa
