// Gives each touch an id that lasts, and decides when it is confirmed and when it is lost.
// Times are in 1/16 ms.
#pragma once

#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/tracking/hypotheses.h"
#include "ZNR50H/tracking/motion.h"
#include "ZNR50H/tracking/touch_table.h"

namespace vexa::touch {

struct TrackerTimes {
  int32_t confirm = 0;
  int32_t lost = 0;        // a missed touch coasts for less than this
  int32_t lost_alone = 0;  // the same, if it is the only one
  int32_t hold = 0;        // and keeps its id for less than this
};

TrackerTimes configure_tracker_gates(const TrackerConfig& config, int noise_level, bool wet);

struct TrackerSettings {
  int32_t gate_distance16 = 0;
  int size_table_length = 0;  // 0 when the table is off
};

struct Tracker {
  TrackerSettings settings;
  TrackerTimes times;
  int32_t interval = 0;  // of the current frame
  MotionState motion;
  HypothesisRing hypotheses;
};

void reset_tracker(Tracker& tracker, const ProcessorConfig& config);

struct TrackingFrame {
  int noise_level;
  bool wet;
  float elapsed_frames;
  int frames_since_baseline;
  int resolved_frames;  // since the panel was last empty
  bool classified;      // the table's classification score means something
};

// `table` comes with the frame's new touches and its classification score. It leaves with their
// ids and states, and with the missed touches of `previous`.
void track_touches(const Tracker& tracker, const TrackerConfig& config, const TrackingFrame& frame,
                   const TouchTable& previous, TouchTable& table);

}  // namespace vexa::touch
