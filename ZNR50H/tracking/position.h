// Positions in output units, or in sixteenths of them where a name ends in 16.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"

namespace vexa::touch {

struct Position {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const Position&) const = default;
};

constexpr Position operator+(Position a, Position b) { return {a.x + b.x, a.y + b.y}; }
constexpr Position operator-(Position a, Position b) { return {a.x - b.x, a.y - b.y}; }
constexpr Position operator*(Position a, int32_t factor) { return {a.x * factor, a.y * factor}; }
constexpr Position operator>>(Position a, int shift) { return {a.x >> shift, a.y >> shift}; }

constexpr int64_t squared_distance(Position a, Position b) {
  const int64_t dx = a.x - b.x;
  const int64_t dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Whatever the configuration says, no coordinate is further from 0 than this. Later arithmetic
// relies on it not to overflow.
inline constexpr int32_t max_coordinate = 1 << 20;

constexpr int32_t limit_coordinate(int64_t value, int32_t limit = max_coordinate) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -limit, limit));
}

// Halves go away from 0.
constexpr Position round_position(Position position16) {
  const auto round = [](int32_t v) { return v >= 0 ? (v + 8) >> 4 : -((8 - v) >> 4); };
  return {round(position16.x), round(position16.y)};
}

// The size of the panel along the axes of the report.
constexpr Position report_extent(const PanelGeometry& panel) {
  return panel.exchange_axes ? Position{panel.y_extent, panel.x_extent}
                             : Position{panel.x_extent, panel.y_extent};
}

}  // namespace vexa::touch
