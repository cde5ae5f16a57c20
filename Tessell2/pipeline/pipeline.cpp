/*
 * Takes raw frames through decoding, baseline, noise filtering, touch detection and reporting, and
 * sets up the state for that. capture_baseline stores the baseline; process_frame then handles one
 * frame at a time: it subtracts the baseline, notes whether something touches the panel, and lets
 * process_touches filter the frame and advance or close the episode. The stages change
 * current_frame in place, so their order matters. Other functions here let the caller judge the
 * noise and change frequency or sensitivity between frames.
 */
#include "Tessell2/pipeline/pipeline.h"

#include "Tessell2/chip/decode.h"
#include "Tessell2/pipeline/conditioning.h"
#include "Tessell2/pipeline/detection.h"
#include "Tessell2/pipeline/episode.h"
#include "Tessell2/pipeline/reports.h"
#include "Tessell2/pipeline/water.h"
#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/log.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr int max_frames_since_start = 51;

// BaselineControl holds the rate, and above it the mode.
constexpr int baseline_rate_bits = 14;
constexpr uint16_t baseline_rate_mask = (1 << baseline_rate_bits) - 1;

// A hand that covers this much upsets the reference row as light noise would.
constexpr int16_t large_touch_level = 800;  // counts
constexpr int large_touch_pixels = 45;

// Of the noise levels, the highest at which shapes can be trusted: the baseline's and water's.
constexpr int light_noise_level = 1;
// Above it, another frequency is worth looking for.
constexpr int bearable_noise_level = 2;

// Frames with a disturbed common mode, of the last 16.
constexpr int max_disturbances_for_check = 4;
constexpr int bearable_disturbances = 3;

// A baseline that gives no cause for it is checked on one frame of each period.
constexpr int routine_check_period = 64;
constexpr int routine_check_frame = 10;

void normalise(const Pipeline& pipeline, Frame& frame) {
  normalise_frame(frame, pipeline.layout, pipeline.settings.touch_config.GainConfig);
}

void track_baseline(Pipeline& pipeline) {
  Baseline& baseline = pipeline.baseline;
  const MutableSamples frame = std::span(pipeline.current_frame).first(pipeline.layout.nall());
  const Samples delta = pipeline.current().pixels;
  // Works in place, so delta, a view of the same pixels, holds differences from here on.
  subtract_baseline(baseline, frame);
  follow_common_mode(baseline, frame.subspan(delta.size()));
  report_stage(pipeline, DebugStage::delta);

  flag_extremes(baseline, delta, pipeline.settings.touch_config);
  // process_frame sets touch_present after this function, so it still tells of the previous frame.
  const bool was_touched = pipeline.touch_present;
  // Drift is followed on untouched, quiet frames; otherwise a resting finger would sink into the
  // baseline.
  if (!was_touched && is_quiet(baseline) &&
      pipeline.controls.baseline_mode != BaselineMode::fixed) {
    follow_drift(baseline, delta, pipeline.frame_counter);
  }
}

// Returns false for a frame that only goes into an average.
bool filter_noise(Pipeline& pipeline) {
  Noise& noise = pipeline.noise;
  classify_noise(noise, pipeline.baseline.cm_deviation, pipeline.baseline.baseline_noise);
  if (!filter_frame(pipeline.filters, noise.noise_level, pipeline.current().pixels)) {
    // matching_limit reads this once an average is complete. It starts from the limit in controls,
    // so one that the host has set is widened too.
    pipeline.episode.skip_track_limit =
        widen_track_limit(pipeline.controls.track_limit, noise.noise_level);
    return false;
  }
  report_stage(pipeline, DebugStage::filtered);
  noise.noisy_history = noise.noise_level == 0 ? 0 : low16(noise.noisy_history << 1 | 1);
  return true;
}

bool baseline_check_is_due(const Pipeline& pipeline) {
  const Baseline& baseline = pipeline.baseline;
  // Holds for the routine check too, so a disturbed frame is not judged even when its turn comes.
  const bool calm = pipeline.noise.cm_history_count <= max_disturbances_for_check &&
                    !baseline.cm_jump && pipeline.noise.noise_level <= light_noise_level;
  const bool suspect =
      baseline.baseline_flags.negative_touch || baseline.noise_measure > roughness_limit(baseline);
  // Due at frames 10, 74, 138 and so on.
  const bool routine = pipeline.frame_counter % routine_check_period == routine_check_frame;
  return pipeline.controls.baseline_mode == BaselineMode::tracked_and_checked && calm &&
         (suspect || routine);
}

void process_touches(Pipeline& pipeline) {
  const PixelGrid grid = pipeline.current();
  // A reference, so that lowering it below also changes what measure_frame_levels sees.
  uint8_t& noise_level = pipeline.noise.noise_level;
  if (pipeline.baseline.baseline_frames == 1) {
    record_roughness(pipeline.baseline, grid.rows, grid.cols);
  }
  // While an average is being collected, no touches are reported and tracking waits.
  if (!filter_noise(pipeline)) return;

  // The short circuit keeps check_baseline from running unless a check is due; if it returns true,
  // the host is told of a frequency change.
  if (baseline_check_is_due(pipeline) && check_baseline(pipeline.baseline, grid)) {
    request_frequency_change(pipeline);
  }
  // More than 45 pixels above 800 turn level 1 into 0, so that the frame gets the thresholds and
  // the segmentation of a quiet one.
  if (noise_level == light_noise_level &&
      count_above(grid.pixels, large_touch_level) > large_touch_pixels) {
    noise_level = 0;
  }
  report_stage(pipeline, DebugStage::baseline_checked);

  correct_split_crosstalk(grid);
  report_stage(pipeline, DebugStage::crosstalk_corrected);

  if (!pipeline.touch_present) return close_episode(pipeline);

  const FrameLevels levels = measure_frame_levels(pipeline);
  if (noise_level <= light_noise_level && pipeline.controls.water_rejection != 0) {
    reject_water_and_large_objects(pipeline.blob_tables, grid, levels.segment_base,
                                   pipeline.settings.classes, pipeline.match_flags);
  }
  report_stage(pipeline, DebugStage::water_rejected);
  advance_episode(pipeline, levels);
}

}  // namespace

// Layout, settings, applied and controls stay. The baseline rate, the noise floor and
// touch_episode are reset with their structs, so apply_pipeline_settings has to follow this call,
// not precede it.
void clear_processing_state(Pipeline& pipeline) {
  pipeline.current_frame = {};
  pipeline.touch_present = false;
  pipeline.baseline = {};
  pipeline.noise = {};
  pipeline.filters = {};
  pipeline.tracker = {};
  pipeline.snap_list = {};
  pipeline.debouncer = {};
  pipeline.episode = {};
}

void apply_pipeline_settings(Pipeline& pipeline, uint16_t range_a, uint16_t range_b) {
  const TouchConfig& config = pipeline.settings.touch_config;
  pipeline.applied = {
      .track_limit = config.TrackThreshold * 4096u,
      .movement_frame_count = low8(config.FramesApplied4_ThMov0 * 4),
      .threshold_movement0 = low16(config.Threshold_Movement0 * 4),
      .segmentation_slope = wrap16(config.MaxThdSlope),
      .segmentation_offset = config.MaxThdOffset,
  };
  // A BaselineControl of 0x8005 splits into rate 5 here and mode 2 below.
  pipeline.baseline.baseline_rate = config.BaselineControl & baseline_rate_mask;
  pipeline.baseline.noise_floor = initial_noise_floor;
  pipeline.episode.touch_episode = 1;
  // matching_limit sets no limit below 3, so this frees one frame from it;
  // resume_after_frequency_scan frees three.
  pipeline.frames_since_start = 2;

  Controls& controls = pipeline.controls;
  controls.baseline_mode = static_cast<BaselineMode>(config.BaselineControl >> baseline_rate_bits);
  controls.water_rejection = config.water_rejection;
  controls.track_limit = pipeline.applied.track_limit;
  controls.threshold_movement1 = config.Threshold_Movement1 & variant::movement_threshold_mask;
  controls.sensitivity = {config.NorSensitivityThres, config.HighSensitivityThres};
  set_level_threshold(pipeline, 1);
  log_debug("Touch Rpt Mode:  %d", config.TouchRptMode);
  controls.report_mode = config.TouchRptMode;

  // The axes point at tables within the settings. compute_edge_limits has to follow, since the
  // fields not named here start at 0.
  pipeline.edges = {.y = {&config.comp_y_finger, range_a}, .x = {&config.comp_x_finger, range_b}};
  compute_edge_limits(pipeline.edges, pipeline.layout.rows, pipeline.layout.cols);
}

void decode_current_frame(Pipeline& pipeline, Samples raw, Frame& frame) {
  decode_panel_frame(pipeline.layout, raw, frame);
  ++pipeline.frame_counter;
  // Reports the frame before clamping and normalising alter it.
  if (wants_decoded_frame(pipeline.controls)) report_frame(pipeline, frame);
  if constexpr (variant::has_esd_clamp) {
    suppress_esd_pixels(std::span(frame).first(pipeline.layout.npix()),
                        pipeline.settings.touch_config.esd_pixel_thd);
  }
  if constexpr (variant::normalises_before_baseline) normalise(pipeline, frame);
}

void capture_baseline(Pipeline& pipeline, Samples raw) {
  Frame& frame = pipeline.baseline.baseline_frame;
  decode_current_frame(pipeline, raw, frame);
  scale_samples(std::span(frame).first(pipeline.layout.nall()), 2, GainUnit::whole);
  // A count of 0 makes process_frame replace the captured reference row with that of the frame it
  // is given.
  pipeline.baseline.baseline_frames = 0;
}

void process_frame(Pipeline& pipeline, Samples raw) {
  const FrameLayout& layout = pipeline.layout;
  if (pipeline.baseline.baseline_frames == 0) {
    // Not doubled: only changes of the reference row matter, so any constant serves.
    const Samples reference_row = raw.subspan(layout.npix(), layout.cols);
    std::copy(reference_row.begin(), reference_row.end(),
              pipeline.baseline.baseline_frame.begin() + layout.npix());
  }
  decode_current_frame(pipeline, raw, pipeline.current_frame);

  if (pipeline.controls.baseline_mode != BaselineMode::chip) track_baseline(pipeline);
  // Runs either here or in decode_current_frame, so the gains are applied once to a frame.
  if constexpr (!variant::normalises_before_baseline) normalise(pipeline, pipeline.current_frame);
  // Has to follow track_baseline, which needs the previous value and leaves the differences that
  // are measured here.
  pipeline.touch_present = maximum(pipeline.current().pixels) > touch_threshold;
  process_touches(pipeline);
  if (pipeline.frames_since_start < max_frames_since_start) ++pipeline.frames_since_start;
}

bool touch_present(const Pipeline& pipeline) { return pipeline.touch_present; }

bool noise_persists(const Pipeline& pipeline) {
  // Both signs are required, level 3 or higher and at least 4 disturbed frames of the last 16, so
  // a brief burst does not count.
  return pipeline.noise.noise_level > bearable_noise_level &&
         pipeline.noise.cm_history_count > bearable_disturbances;
}

bool should_put_off_frequency_change(Pipeline& pipeline) {
  // With no settled touch there is nothing to interrupt, so the change need not wait.
  if (pipeline.episode.touch_count == 0) return false;
  const int score = measure_noise(pipeline.baseline, pipeline.layout.rows, pipeline.layout.cols);
  log_debug("baseline_score = %d", score);
  return score <= roughness_limit(pipeline.baseline) &&
         pipeline.controls.baseline_mode != BaselineMode::chip;
}

void forget_noise(Pipeline& pipeline) {
  // noise_smooth and cm_history stay, and the next classify_noise derives the level and the count
  // from them again.
  pipeline.noise.noise_level = 0;
  pipeline.noise.cm_history_count = 0;
  pipeline.baseline.baseline_noise = 0;
}

void resume_after_frequency_scan(Pipeline& pipeline) { pipeline.frames_since_start = 0; }

void select_sensitivity(Pipeline& pipeline, uint8_t level) {
  const TouchConfig& config = pipeline.settings.touch_config;
  pipeline.edges.y.table = level == 0 ? &config.comp_y_finger : &config.comp_y_stylus;
  pipeline.edges.x.table = level == 0 ? &config.comp_x_finger : &config.comp_x_stylus;
  // The limits derive from the tables' start values, which may differ between finger and stylus.
  compute_edge_limits(pipeline.edges, pipeline.layout.rows, pipeline.layout.cols);
  set_level_threshold(pipeline, level);
}

void set_level_threshold(Pipeline& pipeline, int16_t value) {
  // Selects on a local copy and then stores the struct back in one assignment.
  Sensitivity sensitivity = pipeline.controls.sensitivity;
  select_level_threshold(sensitivity, value);
  pipeline.controls.sensitivity = sensitivity;
}

void request_frequency_change(Pipeline& pipeline) {
  pipeline.restart_transition();
  send_report_to_host({report_id::frequency_change, 1, pipeline.frame_counter});
}

}  // namespace vexa::engine
