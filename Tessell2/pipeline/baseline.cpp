#include "Tessell2/pipeline/baseline.h"

#include <cstdlib>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Frames since the capture.
constexpr uint16_t eightfold_rate_frames = 32;
constexpr uint16_t fourfold_rate_frames = 128;
constexpr uint16_t settling_frames = 240;
constexpr uint16_t max_baseline_frames = 2000;

constexpr int settled_update_interval = 8;  // frames

constexpr int cm_estimate_rate = 32;  // the estimate takes in 1/32 of each deviation

// Counts of common-mode deviation.
constexpr int cm_jump_threshold = 35;
constexpr int high_noise_onset = 50;
constexpr int high_noise_release = 40;
constexpr uint8_t high_noise_hold_frames = 100;

// Roughness.
constexpr int max_natural_twist = 15;
constexpr int min_natural_twist = -14;
constexpr int roughness_margin = 600;
constexpr int gain_over_sound_baseline = 100;
constexpr int gain_to_sound_baseline = 50;
constexpr int gain_between_rough_baselines = 3000;

// The estimate moves by 1/32 of its distance from the level, and by at least a count. Left to the
// fraction alone it would stop short by up to 31 counts, and a single disturbed frame would then
// show as common-mode noise in every frame after it.
int cm_estimate_step(int16_t difference) {
  const int step = difference / cm_estimate_rate;
  if (step != 0 || difference == 0) return step;
  return difference > 0 ? 1 : -1;
}

uint16_t reference_level(Samples reference_row) {
  int32_t sum = 0;
  for (const int16_t sample : reference_row) sum += sample / 4;
  return low16(wrap16(sum) / 4);
}

void update_high_noise(Baseline& baseline) {
  if (baseline.baseline_noise > high_noise_onset) {
    baseline.high_noise = true;
    baseline.high_noise_hold = high_noise_hold_frames;
    return;
  }
  if (baseline.baseline_noise < high_noise_release && baseline.high_noise_hold != 0) {
    --baseline.high_noise_hold;
  }
  if (baseline.high_noise_hold == 0) baseline.high_noise = false;
}

// In 1/256; 0 for a frame that is passed over.
int16_t update_gain(const Baseline& baseline, uint16_t frame_counter) {
  if (baseline.baseline_frames < eightfold_rate_frames) return wrap16(baseline.baseline_rate * 8);
  if (baseline.baseline_frames < fourfold_rate_frames) return wrap16(baseline.baseline_rate * 4);
  if (baseline.baseline_frames < settling_frames || frame_counter % settled_update_interval == 0) {
    return wrap16(baseline.baseline_rate);
  }
  return 0;
}

void add_scaled(Baseline& baseline, Samples delta, int16_t gain, GainUnit unit) {
  Frame work_frame;
  const MutableSamples step = std::span(work_frame).first(delta.size());
  std::copy(delta.begin(), delta.end(), step.begin());
  scale_samples(step, gain, unit);
  add_frames(std::span(baseline.baseline_frame).first(delta.size()), step);
}

// The first makes the frame itself the baseline, and the second undoes that exactly.
void add_frame_to_accumulator(Baseline& baseline, Samples delta) {
  add_scaled(baseline, delta, 2, GainUnit::whole);
}

void subtract_frame_from_accumulator(Baseline& baseline, Samples delta) {
  add_scaled(baseline, delta, -2, GainUnit::whole);
}

// A twist between these two is the panel's own, and does not count as roughness.
int16_t threshold_positive(int16_t value) { return value > max_natural_twist ? value : int16_t{0}; }
int16_t threshold_negative(int16_t value) { return value < min_natural_twist ? value : int16_t{0}; }

}  // namespace

void subtract_baseline(Baseline& baseline, MutableSamples frame) {
  for (size_t i = 0; i < frame.size(); ++i) {
    frame[i] = wrap16(frame[i] - (baseline.baseline_frame[i] >> 1));
  }
  if (baseline.baseline_frames < max_baseline_frames) ++baseline.baseline_frames;
}

void follow_common_mode(Baseline& baseline, Samples reference_row) {
  const uint16_t level = reference_level(reference_row);
  if (baseline.baseline_frames == 1) baseline.cm_estimate = level;
  const int16_t difference = wrap16(level - baseline.cm_estimate);
  baseline.cm_estimate = low16(baseline.cm_estimate + cm_estimate_step(difference));
  baseline.cm_deviation = low16(std::abs(difference));

  const int16_t deviation = wrap16(baseline.cm_deviation);
  baseline.baseline_noise =
      wrap16(baseline.baseline_noise + (deviation - baseline.baseline_noise) / 4);
  update_high_noise(baseline);
  baseline.cm_jump = deviation > cm_jump_threshold;
}

void flag_extremes(Baseline& baseline, Samples delta, const TouchConfig& config) {
  const int highest = maximum(delta);
  const int lowest = minimum(delta);
  const int noise = baseline.baseline_noise;
  BaselineFlags& flags = baseline.baseline_flags;
  flags.touch = highest > touch_threshold;
  flags.negative_touch = lowest < config.DSPThread_NegTouch + noise;
  flags.above_positive_threshold = highest > config.BaselineThreshold_Positive + noise;
  flags.below_negative_threshold = lowest < config.BaselineThreshold_Negative + noise;
}

bool is_quiet(const Baseline& baseline) {
  const BaselineFlags& flags = baseline.baseline_flags;
  const bool swings_both_ways = flags.above_positive_threshold && flags.below_negative_threshold;
  return !flags.touch && !swings_both_ways && !baseline.high_noise && !baseline.cm_jump;
}

void follow_drift(Baseline& baseline, Samples delta, uint16_t frame_counter) {
  const int16_t gain = update_gain(baseline, frame_counter);
  if (gain != 0) add_scaled(baseline, delta, gain, GainUnit::per_256);
}

uint16_t measure_noise(const Baseline& baseline, int rows, int cols) {
  int32_t roughness = 0;
  // Every square of four pixels that lies clear of the border.
  for (int row = 1; row < rows - 2; ++row) {
    const int16_t* upper = &baseline.baseline_frame[row * cols];
    const int16_t* lower = upper + cols;
    for (int col = 1; col < cols - 2; ++col) {
      const int16_t twist = wrap16(upper[col] - lower[col] - upper[col + 1] + lower[col + 1]) / 16;
      roughness += wrap16(threshold_positive(twist) - threshold_negative(twist));
    }
  }
  return low16(saturate16(roughness));
}

void record_roughness(Baseline& baseline, int rows, int cols) {
  baseline.noise_measure = measure_noise(baseline, rows, cols);
  baseline.noise_floor = std::min(baseline.noise_floor, baseline.noise_measure);
}

int roughness_limit(const Baseline& baseline) { return baseline.noise_floor + roughness_margin; }

bool check_baseline(Baseline& baseline, PixelGrid delta) {
  record_roughness(baseline, delta.rows, delta.cols);
  const int before = baseline.noise_measure;
  add_frame_to_accumulator(baseline, delta.pixels);
  const uint16_t after = measure_noise(baseline, delta.rows, delta.cols);

  const int limit = roughness_limit(baseline);
  const int gain = before - after;
  const bool was_sound = before <= limit;
  const bool mends = after <= limit
                         ? gain > gain_to_sound_baseline
                         : gain > gain_between_rough_baselines && after < limit + roughness_margin;
  if (!was_sound && mends) {
    baseline.noise_measure = after;
    return true;
  }
  subtract_frame_from_accumulator(baseline, delta.pixels);
  return was_sound && gain >= gain_over_sound_baseline;
}

}  // namespace vexa::engine
