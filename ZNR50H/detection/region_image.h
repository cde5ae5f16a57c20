// What the classifier sees of a region, and what it makes of it.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::touch {

inline constexpr int max_image_nodes = 150;

// The signal in a region's bounding box, in 1/16 count.
struct RegionImage {
  int height;
  int width;
  std::array<int32_t, max_image_nodes> values;  // row by row

  int32_t at(int row, int column) const { return values[row * width + column]; }
};

// One value for each class: 1, 2, 3, and 4 or more touches.
inline constexpr int class_count = 4;
using ClassValues = std::array<float, class_count>;

}  // namespace vexa::touch
