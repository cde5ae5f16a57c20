// The image of the bare panel, and how it follows the panel.
#pragma once

#include <vector>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

// Both images are stored doubled, so slow tracking keeps one fractional bit.
struct Baseline {
  explicit Baseline(int raw_values) : image(raw_values), candidate(raw_values) {}

  std::vector<int16_t> image;
  std::vector<int16_t> candidate;  // a recent frame: the goal of tracking, and the fallback
  int age = 0;                     // frames since the baseline was taken, up to max_baseline_age
};
inline constexpr int max_baseline_age = 2000;

// Which limits are in force. The adaptive mode goes over to the fast ones on a quiet panel.
struct BaselineMode {
  bool fast = false;
  int hold_frames = 0;
};

// Intervals are powers of two.
constexpr bool is_multiple(uint16_t frame_number, uint16_t interval) {
  return (frame_number & (interval - 1)) == 0;
}

// Normal limits that the file leaves at 0 take the fast ones.
void fill_default_thresholds(BaselineConfig& config);

BaselineMode initial_baseline_mode(const BaselineConfig& config);
// Once a frame, with the largest delta of the frame before.
void select_baseline_mode(BaselineMode& mode, const BaselineConfig& config, int largest);
void note_activity(BaselineMode& mode, const BaselineConfig& config, int largest, int noise_level);

inline const TrackingLimits& limits_of(const BaselineMode& mode, const BaselineConfig& config) {
  return mode.fast ? config.fast : config.normal;
}

// Whether this frame may move the baseline: each one does at first, later only some.
bool is_tracking_frame(const Baseline& baseline, const BaselineConfig& config,
                       uint16_t frame_number);

void subtract_baseline(Samples nodes, const Baseline& baseline);

// Moves the nodes' baseline toward the candidate, by less as it ages.
void track_baseline(Baseline& baseline, const BaselineConfig& config, int nodes);

// Moves the baseline of every node that shows no touch, whatever the other nodes show.
void fast_baseline_update(Baseline& baseline, const BaselineConfig& config, ConstSamples delta,
                          int touch_threshold);

void restore_baseline(Baseline& baseline, int nodes);

}  // namespace vexa::touch
