// The baseline: what the panel measures with nothing on it. It follows slow drift while the panel
// is quiet, and is checked for a touch that was caught in it.
#pragma once

#include "Tessell2/config/settings.h"
#include "Tessell2/pipeline/samples.h"

namespace vexa::engine {

enum class BaselineMode : uint16_t { chip, fixed, tracked_and_checked, tracked };

inline constexpr int16_t touch_threshold = 65;  // counts
inline constexpr uint16_t initial_noise_floor = 6000;

// What the extremes of the frame in hand say.
struct BaselineFlags {
  bool touch = false;
  bool negative_touch = false;
  bool above_positive_threshold = false;
  bool below_negative_threshold = false;
};

struct Baseline {
  // Stored doubled, so slow tracking keeps one fractional bit.
  Frame baseline_frame{};
  uint16_t baseline_frames = 0;  // tracked since the capture, up to 2000
  uint16_t baseline_rate = 0;    // 1/256 of the delta for each update
  BaselineFlags baseline_flags;

  // Common-mode noise, as the reference row shows it.
  uint16_t cm_estimate = 0;
  uint16_t cm_deviation = 0;
  int16_t baseline_noise = 0;  // the deviation, smoothed
  bool cm_jump = false;
  bool high_noise = false;
  uint8_t high_noise_hold = 0;  // frames

  // The baseline's roughness: the last measured, and the least.
  uint16_t noise_measure = 0;
  uint16_t noise_floor = initial_noise_floor;
};

// Turns a decoded frame, reference row included, into its delta.
void subtract_baseline(Baseline& baseline, MutableSamples frame);
void follow_common_mode(Baseline& baseline, Samples reference_row);
void flag_extremes(Baseline& baseline, Samples delta, const TouchConfig& config);

// Nothing in the frame in hand speaks against taking it for drift.
bool is_quiet(const Baseline& baseline);
// Moves the baseline towards the frame: quickly after a capture, then ever more slowly.
void follow_drift(Baseline& baseline, Samples delta, uint16_t frame_counter);

// How rough the baseline of a panel of this size is, up to 32767. Gradients and the offsets of
// whole lines do not count; the imprint of a touch does.
uint16_t measure_noise(const Baseline& baseline, int rows, int cols);
// Measures it, and keeps the result as noise_measure and, if it is the least, as noise_floor.
void record_roughness(Baseline& baseline, int rows, int cols);
// The most roughness that a sound baseline has.
int roughness_limit(const Baseline& baseline);

// Whether the frame would make a markedly smoother baseline. If the present one is also past the
// limit, the frame takes its place at once.
bool check_baseline(Baseline& baseline, PixelGrid delta);

}  // namespace vexa::engine
