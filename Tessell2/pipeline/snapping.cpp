#include "Tessell2/pipeline/snapping.h"

#include <cstdlib>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Position units.
constexpr int border_hold = 64;      // how far a touch must come in to leave a border
constexpr int swipe_threshold = 10;  // of a step
constexpr int near_margin = 20;      // a touch within a margin has arrived, and does not snap
constexpr int right_margin = 20;
constexpr int bottom_margin = 25;
constexpr int far_damping_margin = 8;

constexpr int max_smoothing_gain = 8;  // 1/16

// A touch's way along one axis.
struct Way {
  int from;  // as last put out
  int to;    // as measured
  int span;
  int step = 0;
};

int displacement(const Way& way) {
  const int distance = wrap16(way.to - way.from);
  const bool held_at_near_border = way.from < 1 && distance < border_hold;
  const bool held_at_far_border = way.from >= way.span && distance > -border_hold;
  return held_at_near_border || held_at_far_border ? 0 : distance;
}

// The faster a touch moves, the more closely it is followed.
void smooth(Way& y, Way& x) {
  const int dy = displacement(y);
  const int dx = displacement(x);
  const int gain = std::min(((std::abs(dy) + std::abs(dx)) >> 6) + 1, max_smoothing_gain);
  y.step = (gain * dy) >> 4;
  x.step = (gain * dx) >> 4;
}

// Lengthens the step along one axis to the border that it heads for, and the other in proportion.
void snap(Way& along, Way& across, int far_margin, float ratio) {
  if (std::abs(along.step) <= swipe_threshold) return;
  const float step = static_cast<float>(along.step);
  const float projection = step / ratio + static_cast<float>(along.to);
  if (along.to < along.span - far_margin && projection > static_cast<float>(along.span)) {
    along.step = along.span - along.from;
  } else if (along.to > near_margin && projection <= 0) {
    along.step = -along.from;
  } else {
    return;
  }
  const float stretched = static_cast<float>(along.step) / step * static_cast<float>(across.step);
  const int end = across.from + wrap16(static_cast<int32_t>(stretched));
  across.step = std::min(std::max(end, 0), across.span) - across.from;
}

int16_t destination(const Way& way) {
  const bool damped = way.to > way.span - far_damping_margin;
  const int step = damped ? (way.to >> 3) - (way.from >> 3) : way.step;
  return wrap16(std::min(way.from + step, way.span));
}

Position follow(Position from, Position to, const EdgeLimits& edges, int16_t snap_ratio) {
  Way y{from.y, to.y, edges.y.span};
  Way x{from.x, to.x, edges.x.span};
  smooth(y, x);
  if (snap_ratio != 0) {
    snap(x, y, right_margin, snap_ratio);
    snap(y, x, bottom_margin, snap_ratio);
  }
  return {.y = destination(y), .x = destination(x)};
}

uint16_t squared_movement(Position from, Position to, const EdgeLimits& edges) {
  const int64_t dy = report_coordinate(to.y, edges.y) - report_coordinate(from.y, edges.y);
  const int64_t dx = report_coordinate(to.x, edges.x) - report_coordinate(from.x, edges.x);
  return low16(std::min<int64_t>(dy * dy + dx * dx, UINT16_MAX));
}

}  // namespace

SnapList snap_edge_swipes(const TouchList& touches, const SnapList& previous,
                          const EdgeLimits& edges, int16_t snap_ratio) {
  SnapList snapped = touches;
  for (Touch& touch : snapped) {
    for (const Touch& before : previous) {
      if (before.id != touch.id) continue;
      touch.position = follow(before.position, touch.position, edges, snap_ratio);
      touch.movement = squared_movement(before.position, touch.position, edges);
    }
  }
  return snapped;
}

}  // namespace vexa::engine
