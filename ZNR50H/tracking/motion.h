// How each id has been moving. Velocities are in 1/16 output unit per frame.
#pragma once

#include <array>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/tracking/touch_table.h"

namespace vexa::touch {

struct TrackMotion {
  bool started = false;
  Position position16;
  std::array<Position, 4> velocities{};  // the newest first
  Position peak_speed;                   // the largest magnitude among them, on each axis

  Position velocity() const { return velocities[0]; }
};

struct MotionState {
  std::array<TrackMotion, id_count> tracks;
  // A strong touch moved implausibly far: it may have been taken for another.
  bool jump = false;
  bool previous_jump = false;
};

// Follows the touches of the table that was chosen for the frame.
void update_lost_tracks(MotionState& motion, const TrackerConfig& config, const TouchTable& table,
                        int32_t interval);

}  // namespace vexa::touch
