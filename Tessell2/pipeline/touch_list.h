// From blobs to touches: which of them count, and where they lie.
#pragma once

#include "Tessell2/pipeline/blobs.h"
#include "Tessell2/pipeline/edges.h"

namespace vexa::engine {

inline constexpr int max_touches = 10;
inline constexpr uint16_t unknown_movement = 0xFFFF;

struct Touch {
  uint8_t id = 0;  // below max_touches
  Position position;
  uint16_t energy = 0;
  uint16_t pixel_count = 0;
  // The square of the distance from its last position, in report units, once it has been snapped.
  uint16_t movement = unknown_movement;
};

using TouchList = FixedList<Touch, max_touches>;

// What sets the thresholds of one frame's detection.
struct FrameLevels {
  bool sensitivity_high = true;  // there is no noise
  int16_t frame_peak = 0;
  int16_t segment_base = 0;  // the least that belongs to a blob
};

// The first blobs that are strong enough, numbered in their order.
TouchList build_touch_list(const BlobList& blobs, PixelGrid grid, const FrameLevels& levels,
                           const EdgeLimits& edges, const TouchConfig& config);

}  // namespace vexa::engine
