#include "ZNR50H/conditioning/baseline_stage.h"

#include "ZNR50H/detection/noise_level.h"

namespace vexa::touch {
namespace {

// A rougher panel has something on it.
constexpr int drift_metric_limit = 3000;

int current_noise_level(const Conditioner& conditioner) {
  return noise_level(conditioner.search.history, conditioner.config.noise);
}

bool is_frozen(const Conditioner& conditioner) {
  return conditioner.update_mode == BaselineUpdate::frozen;
}

bool follows_baseline(const Conditioner& conditioner) { return conditioner.baseline.age == 1; }

const TrackingLimits& limits_in_force(const Conditioner& conditioner) {
  return limits_of(conditioner.watch.mode, conditioner.config.baseline);
}

void measure_baseline(Conditioner& conditioner) {
  conditioner.watch.recovery.recovery_metric =
      measure_roughness(conditioner, conditioner.baseline.image);
}

bool panel_has_drifted(Conditioner& conditioner) {
  const DriftConfig& config = conditioner.config.drift;
  return config.enable && !is_frozen(conditioner) && !is_noisy(current_noise_level(conditioner)) &&
         conditioner.watch.recovery.noise_metric.value < drift_metric_limit &&
         detect_baseline_drift(conditioner.watch.drift, config, conditioner.delta());
}

// Tracks only while this frame and the one before it are free of touches.
void baseline_update_check(Conditioner& conditioner) {
  const TouchLibConfig& config = conditioner.config;
  const TrackingLimits& limits = limits_in_force(conditioner);
  const Extremes delta = conditioner.watch.extremes;
  const bool at_rest = delta.largest <= limits.touch_threshold &&
                       delta.largest <= limits.high_limit && delta.smallest >= limits.low_limit;
  if (at_rest && !conditioner.watch.touch_present && !is_frozen(conditioner) &&
      is_tracking_frame(conditioner.baseline, config.baseline, conditioner.frame_number)) {
    track_baseline(conditioner.baseline, config.baseline, config.nodes());
  }
}

void update_baseline(Conditioner& conditioner) {
  const BaselineConfig& config = conditioner.config.baseline;
  BaselineWatch& watch = conditioner.watch;
  const Image delta = conditioner.delta();

  const bool drifted = panel_has_drifted(conditioner);
  conditioner.hooks.profile_noise(delta);
  select_baseline_mode(watch.mode, config, watch.extremes.largest);
  watch.extremes = find_extremes(delta.values);

  const int touch_threshold = limits_in_force(conditioner).touch_threshold;
  if (drifted) {
    fast_baseline_update(conditioner.baseline, config, delta.values, touch_threshold);
  } else {
    baseline_update_check(conditioner);
  }
  watch.touch_present = watch.extremes.largest > touch_threshold;
}

void measure_noise(Conditioner& conditioner, SearchInput& measured) {
  const TouchLibConfig& config = conditioner.config;
  const Image extra_rows = {Samples(conditioner.current).subspan(config.nodes()),
                            config.frame.extra_rows, config.columns()};
  measured.activity = conditioner.watch.extremes.magnitude();
  measure_profile_noise(conditioner.search, measured, extra_rows, conditioner.scratch);
}

bool filter_over_time(Conditioner& conditioner, uint16_t frequency_index) {
  const TouchLibConfig& config = conditioner.config;
  const FilterFrame frame = {Samples(conditioner.current).first(config.nodes() + config.columns()),
                             conditioner.frame_number, frequency_index,
                             current_noise_level(conditioner)};
  return variant::temporal_filter_stage(conditioner.filter, config.noise, frame);
}

bool periodic_check_fires(Conditioner& conditioner) {
  const RecoveryConfig& config = conditioner.config.recovery;
  if (!is_multiple(conditioner.frame_number, config.check_interval) || is_frozen(conditioner) ||
      current_noise_level(conditioner) >= config.noise_level_limit) {
    return false;
  }
  measure_baseline(conditioner);
  Recovery& recovery = conditioner.watch.recovery;
  const ConstImage delta = conditioner.delta();
  const int smallest = conditioner.watch.extremes.smallest;
  const bool dip = smallest < conditioner.config.baseline.dip_level;
  const bool block_check_fired =
      config.blocks.enable && conditioner.hooks.noise_check(delta, recovery, config.blocks);
  return check_recovery(
      recovery, config,
      {delta, smallest, dip, conditioner.hooks.pattern_flag(dip), block_check_fired});
}

bool delta_check_fires(Conditioner& conditioner) {
  BaselineWatch& watch = conditioner.watch;
  const DeltaCheckInput input = {.delta = conditioner.delta(),
                                 .config = conditioner.config,
                                 .limits = limits_in_force(conditioner),
                                 .recovery = watch.recovery,
                                 .baseline_age = conditioner.baseline.age,
                                 .moisture = conditioner.moisture.flag != 0,
                                 .touch_present = watch.touch_present};
  if (!conditioner.hooks.delta_check(conditioner.border_dip, input)) return false;
  watch.recovery.reasons |= border_dip;
  return true;
}

// False if the frame is dropped.
bool reject_large_object(Conditioner& conditioner, StageRecord& stage) {
  const LargeObjectConfig& config = conditioner.config.large_object;
  const bool can_judge = config.enable && !stage.moisture && !is_noisy(stage.noise_level);
  const LargeObjectFrame frame = {conditioner.delta(), conditioner.frame_number,
                                  follows_baseline(conditioner)};
  const bool keep = !can_judge || detect_large_object(conditioner.large_object, config, frame,
                                                      conditioner.labels);
  stage.large_object = conditioner.large_object.state != LargeObjectState::idle;
  return keep;
}

void clean_delta_image(Conditioner& conditioner, bool wet) {
  const Image delta = conditioner.delta();
  variant::discard_partial_average(conditioner.filter);
  if (wet) {
    clean_wet_delta(conditioner.cleanup, conditioner.config.cleanup, delta, conditioner.labels);
  }
  if (conditioner.update_mode != BaselineUpdate::unset) {
    capture_with_profiles(conditioner, CaptureStage::moisture_ratio, conditioner.cleanup.ratio);
  }
  capture_with_profiles(conditioner, CaptureStage::cleaned_delta, delta.values);
}

// Looks at what lies on the panel. False if the frame is dropped.
bool screen_objects(Conditioner& conditioner, StageRecord& stage) {
  const TouchLibConfig& config = conditioner.config;
  BaselineWatch& watch = conditioner.watch;
  update_moisture(
      conditioner.moisture, config.moisture,
      {conditioner.delta(), watch.extremes, stage.noise_level, conditioner.recent_touch_count},
      conditioner.labels);
  stage.moisture = conditioner.moisture.flag != 0;
  note_activity(watch.mode, config.baseline, watch.extremes.largest, stage.noise_level);

  if (watch.touch_present) {
    if (!reject_large_object(conditioner, stage)) return false;
    capture_with_profiles(conditioner, CaptureStage::touch_delta, stage.delta);
    clean_delta_image(conditioner, stage.moisture);
  } else {
    conditioner.large_object.state = LargeObjectState::idle;
  }
  conditioner.recent_touch_count = 0;
  return true;
}

// False if the frame is not to be processed.
bool run_steps(Conditioner& conditioner, SearchInput& measured, StageRecord& stage) {
  const TouchLibConfig& config = conditioner.config;
  if (follows_baseline(conditioner)) {
    measure_baseline(conditioner);
    note_new_baseline(conditioner.watch.recovery);
    if (config.processor.tracker.tentative_start_mode != 0) return false;
  }
  update_baseline(conditioner);
  measure_noise(conditioner, measured);
  stage.noise_level = current_noise_level(conditioner);

  if (!filter_over_time(conditioner, measured.frequency)) return false;
  capture_with_profiles(conditioner, CaptureStage::filtered_delta, stage.delta);

  if (periodic_check_fires(conditioner) || delta_check_fires(conditioner)) {
    restore_baseline(conditioner.baseline, config.nodes());
    return false;
  }
  conditioner.sensitivity.high = false;
  return !is_probe_pending(conditioner.search) && screen_objects(conditioner, stage);
}

}  // namespace

StageRecord baseline_delta_stage(Conditioner& conditioner, SearchInput& measured) {
  StageRecord stage = {.delta = conditioner.delta().values};
  stage.no_processing = !run_steps(conditioner, measured, stage);
  return stage;
}

}  // namespace vexa::touch
