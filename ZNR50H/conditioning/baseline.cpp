#include "ZNR50H/conditioning/baseline.h"

#include "ZNR50H/detection/noise_level.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr uint16_t adaptive_mode = 1;
constexpr uint16_t fast_mode = 3;
constexpr int smallest_shift = 4;
constexpr int settle_lead_frames = 16;  // tracking thins out this long before it has settled

int update_shift(const BaselineConfig& config) {
  return std::max<int>(config.shift, smallest_shift);
}

int tracking_shift(const Baseline& baseline, const BaselineConfig& config) {
  const int shift = update_shift(config);
  if (baseline.age < config.settle_frames / 8) return shift / 4;
  if (baseline.age < config.settle_frames / 2) return shift / 2;
  return shift;
}

BaselineMode select_hold_count(const BaselineConfig& config, bool fast) {
  return {fast, (fast ? config.fast : config.normal).hold_frames};
}

}  // namespace

void fill_default_thresholds(BaselineConfig& config) {
  for (const auto limit : {&TrackingLimits::touch_threshold, &TrackingLimits::high_limit,
                           &TrackingLimits::low_limit}) {
    if (config.normal.*limit == 0) config.normal.*limit = config.fast.*limit;
  }
}

BaselineMode initial_baseline_mode(const BaselineConfig& config) {
  return select_hold_count(config, config.mode == fast_mode);
}

void select_baseline_mode(BaselineMode& mode, const BaselineConfig& config, int largest) {
  if (config.mode != adaptive_mode || mode.hold_frames == 0 || --mode.hold_frames > 0) return;
  if (largest < config.fast.touch_threshold) {
    mode = select_hold_count(config, true);
  } else {
    mode.hold_frames = 1;  // look again at the next frame
  }
}

void note_activity(BaselineMode& mode, const BaselineConfig& config, int largest, int noise_level) {
  if (config.mode == adaptive_mode && (largest > config.activity_level || is_noisy(noise_level))) {
    mode = select_hold_count(config, false);
  }
}

bool is_tracking_frame(const Baseline& baseline, const BaselineConfig& config,
                       uint16_t frame_number) {
  return baseline.age < config.settle_frames - settle_lead_frames ||
         is_multiple(frame_number, config.track_interval);
}

void subtract_baseline(Samples nodes, const Baseline& baseline) {
  const ConstSamples doubled = baseline.image;
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = wrap16(nodes[i] - doubled[i] / 2);
}

void track_baseline(Baseline& baseline, const BaselineConfig& config, int nodes) {
  const int shift = tracking_shift(baseline, config) + 1;
  const Samples image = baseline.image;
  const ConstSamples goal = baseline.candidate;
  for (int i = 0; i < nodes; ++i) {
    image[i] = wrap16(image[i] + divide_by_power_of_two(wrap16(goal[i] - image[i]), shift));
  }
}

void fast_baseline_update(Baseline& baseline, const BaselineConfig& config, ConstSamples delta,
                          int touch_threshold) {
  const int shift = update_shift(config) + 1;
  for (size_t i = 0; i < delta.size(); ++i) {
    if (delta[i] >= touch_threshold / 2) continue;
    baseline.image[i] = wrap16(baseline.image[i] + divide_by_power_of_two(delta[i], shift));
  }
}

void restore_baseline(Baseline& baseline, int nodes) {
  std::copy_n(baseline.candidate.begin(), nodes, baseline.image.begin());
  baseline.age = 0;
}

}  // namespace vexa::touch
