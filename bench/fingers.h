// What lies on the panel in every benchmark.
#pragma once

#include <cmath>
#include <vector>

#include "standins/panel/panel.h"

namespace vexa::bench {

inline constexpr int finger_count = 5;

// Each finger circles a place of its own.
inline std::vector<standin::Object> circling_fingers(int frame, int rows, int columns) {
  std::vector<standin::Object> fingers;
  for (int index = 0; index < finger_count; ++index) {
    const double angle = 0.15 * frame + index;
    fingers.push_back(standin::finger((index + 1) * rows / 6.0 + 2 * std::sin(angle),
                                      (index % 2 ? 0.7 : 0.3) * columns + 2 * std::cos(angle),
                                      1100 - 50 * index));
  }
  return fingers;
}

}  // namespace vexa::bench
