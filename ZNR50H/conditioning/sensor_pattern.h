// What differs between electrode patterns: their artefacts, and the signs of a bad baseline.
#pragma once

#include "ZNR50H/conditioning/recovery.h"
#include "ZNR50H/config/touch_config.h"

namespace vexa::touch {

// The noise metric is blind on the border, so there a dip that stays put must give a bad baseline
// away.
struct BorderDip {
  int node = -1;  // of the last frame's smallest delta
  int frames = 0;
};

struct DeltaCheckInput {
  ConstImage delta;
  const TouchLibConfig& config;
  const TrackingLimits& limits;
  const Recovery& recovery;
  int baseline_age;
  bool moisture;
  bool touch_present;
};

struct PatternHooks {
  NoiseMetric (*noise_metric)(const MetricJob& job);
  bool (*noise_check)(ConstImage delta, const Recovery& recovery, const BlockCheckConfig& config);
  bool (*delta_check)(BorderDip& dip, const DeltaCheckInput& input);  // true: restore the baseline
  void (*frame_hook)(Image delta);
  void (*profile_noise)(Image delta);
  bool (*pattern_flag)(bool dip);
};

inline constexpr int sensor_pattern_count = 4;
const PatternHooks& pattern_hooks(int sensor_pattern);

}  // namespace vexa::touch
