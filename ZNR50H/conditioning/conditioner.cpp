/*
 * Drives a touch frame from raw image to delta. take_self_measurements() and take_image() load the
 * scan, after which the frame either becomes the baseline or goes through condition_frame(). The
 * latter works in place: the node rows of `current` start as the raw image and end as the delta,
 * so whatever needs raw values must run before the subtraction. Image baselines are held at twice
 * the scale of the image. The rest of the state in Conditioner lasts from frame to frame until a
 * reset, an adopted frame or loaded baselines replace parts of it.
 */
#include "ZNR50H/conditioning/conditioner.h"

#include "ZNR50H/conditioning/baseline_stage.h"
#include "ZNR50H/conditioning/common_mode.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

// An absent block leaves the values as they are.
void read_block(Bytes block, Samples values) { WireReader(block).array(values); }

// Adds the extra blocks of the frame in hand, which only a chip with self channels sends.
StageBlocks locate_frame_blocks(const Conditioner& conditioner, StageBlocks stage) {
  if (conditioner.config.channels.count == 0) return stage;
  // Relies on block::extras and stage.extras listing the same blocks in the same order.
  for (size_t i = 0; i < stage.extras.size(); ++i) {
    stage.extras[i] = conditioner.blocks[block::extras[i]];
  }
  return stage;
}

void capture_baseline_stage(Conditioner& conditioner) {
  const StageBlocks stage = {
      .image = conditioner.baseline.image,
      .column_profile = conditioner.column_profile.baseline,
      .row_profile = conditioner.row_profile.baseline,
      .channels =
          std::span(conditioner.channels.baselines).first(conditioner.config.channels.count),
  };
  capture_stage(conditioner.capture, CaptureStage::baseline,
                locate_frame_blocks(conditioner, stage));
}

// The metric of the panel is needed only now and then. In between it is computed just for a host
// that watches it, and doubled to match.
void update_noise_metric(Conditioner& conditioner, bool is_check_frame) {
  if (is_check_frame || conditioner.search.state == SearchState::verify) {
    // The candidate is already doubled, so the metric image comes out at that scale without
    // further work.
    conditioner.watch.recovery.noise_metric =
        measure_roughness(conditioner, conditioner.baseline.candidate);
  } else if (wants_stage(conditioner.capture, CaptureStage::noise_metric)) {
    // The returned metric is dropped: only metric_image is wanted, and recovery.noise_metric keeps
    // the value of the last real measurement.
    measure_roughness(conditioner, conditioner.current);
    store_doubled(conditioner.metric_image, conditioner.metric_image);
  }
  capture_stage(conditioner.capture, CaptureStage::noise_metric, {conditioner.metric_image});
}

// Keeps the image as the candidate baseline when that is due, then turns it into the delta.
void capture_baseline(Conditioner& conditioner) {
  const TouchLibConfig& config = conditioner.config;
  Baseline& baseline = conditioner.baseline;
  const bool is_check_frame = is_multiple(conditioner.frame_number, config.recovery.check_interval);
  // Must come before the subtraction below, which overwrites the raw image in `current`. The noise
  // metric is updated in between for the same reason, and after the candidate is stored because it
  // may measure it.
  if (is_check_frame || is_tracking_frame(baseline, config.baseline, conditioner.frame_number)) {
    store_doubled(baseline.candidate, conditioner.current);
  }
  update_noise_metric(conditioner, is_check_frame);
  subtract_baseline(conditioner.delta().values, baseline);
}

// The column profile counts only together with the row profile.
void track_profiles(Conditioner& conditioner) {
  const TouchLibConfig& config = conditioner.config;
  if (!config.row_profile.used) return;
  self_baseline_track(conditioner.row_profile, config.row_profile);
  if (config.column_profile.used) {
    self_baseline_track(conditioner.column_profile, config.column_profile);
  }
}

// The values that start from the configuration, and that no reset takes back.
void init_runtime_parameters(Conditioner& conditioner) {
  const TouchLibConfig& config = conditioner.config;
  conditioner.update_mode = static_cast<BaselineUpdate>(config.baseline.update_mode);
  conditioner.sensitivity = {low16(config.sensitivity.normal_threshold),
                             low16(config.sensitivity.high_threshold)};
  // Comes after the assignment above, which replaces the whole Sensitivity and would undo the
  // selection.
  select_level_threshold(conditioner.sensitivity, config.sensitivity.start_high != 0);
}

}  // namespace

// The settings, capture list and frequency search are held by reference and must outlive the
// conditioner. `config` is declared first in the struct, so the buffers after it can take their
// sizes from it. A profile that is not used gets no values at all.
Conditioner::Conditioner(const TouchLibConfig& settings, CaptureList& capture_list,
                         FrequencySearch& frequency_search)
    : config(settings),
      hooks(pattern_hooks(config.frame.sensor_pattern)),
      capture(capture_list),
      search(frequency_search),
      current(config.raw_values()),
      scratch(config.nodes()),
      metric_image(config.nodes()),
      labels(config.rows(), config.columns()),
      baseline(config.raw_values()),
      normalization(create_normalization(config.normalization, config.nodes())),
      filter(config.nodes() + config.columns()),
      large_object(config.nodes()),
      cleanup(config.nodes()),
      row_profile(config.row_profile.used ? config.rows() : 0),
      column_profile(config.column_profile.used ? config.columns() : 0) {
  init_runtime_parameters(*this);
}

// Fields of the watch that are not named here, such as the drift counters and marks, go back to
// their defaults. The baselines, their age and the image buffers stay as they are, as do the
// update mode and the sensitivity.
void reset_conditioner(Conditioner& conditioner) {
  const TouchLibConfig& config = conditioner.config;
  conditioner.watch = {.mode = initial_baseline_mode(config.baseline),
                       .recovery = {.lowest_metric = config.recovery.initial_lowest_metric}};
  // Everything about moisture starts afresh except the detector, which is carried over.
  conditioner.moisture = {.detector = conditioner.moisture.detector};
  conditioner.large_object.state = LargeObjectState::idle;
  conditioner.recent_touch_count = 0;
}

// Reads the blocks it is given and not those of the frame in hand, so it does not depend on
// take_image().
void take_self_measurements(Conditioner& conditioner, const BlockSet& blocks) {
  const TouchLibConfig& config = conditioner.config;
  read_block(blocks[block::row_profile], conditioner.row_profile.values);
  read_block(blocks[block::column_profile], conditioner.column_profile.values);
  average_self_channels(conditioner.channels, config.channels, blocks[block::self_channels],
                        config.samples_per_channel());
}

void take_image(Conditioner& conditioner, const ScanInput& scan) {
  conditioner.blocks = scan.blocks;
  conditioner.frame_number = low16(scan.frame_number);
  // The scan has to carry an image. Without one, `current` would still hold what the last frame
  // left there, which after condition_frame() is a delta.
  read_block(scan.blocks[block::image], conditioner.current);
}

// Needs both the image and the self measurements of the scan to be loaded, so that all baselines
// stem from the same moment. It must not follow condition_frame() on the same frame, as `current`
// is no longer raw by then.
void adopt_frame_as_baseline(Conditioner& conditioner) {
  store_doubled(conditioner.baseline.image, conditioner.current);
  conditioner.baseline.age = 0;
  conditioner.channels.baselines = conditioner.channels.averages;
  conditioner.row_profile.baseline = conditioner.row_profile.values;
  conditioner.column_profile.baseline = conditioner.column_profile.values;
  capture_baseline_stage(conditioner);
}

void load_baselines(Conditioner& conditioner, const BlockSet& blocks) {
  Baseline& baseline = conditioner.baseline;
  read_block(blocks[block::image], baseline.image);
  // The block holds single values, so they are doubled in place to the scale of the baseline: 700
  // becomes 1400.
  store_doubled(baseline.image, baseline.image);
  baseline.age = 0;
  read_block(blocks[block::row_profile], conditioner.row_profile.baseline);
  read_block(blocks[block::column_profile], conditioner.column_profile.baseline);
  read_block(blocks[block::self_channels],
             std::span(conditioner.channels.baselines).first(conditioner.config.channels.count));
}

StageRecord condition_frame(Conditioner& conditioner, SearchInput& measured) {
  const TouchLibConfig& config = conditioner.config;
  // A view of `current`, not a copy: each step below changes the same values.
  const Image delta = conditioner.delta();

  capture_baseline(conditioner);
  track_profiles(conditioner);
  capture_with_profiles(conditioner, CaptureStage::raw_delta, delta.values);

  // Runs before normalisation, so the windows of the configuration apply to the delta in the units
  // of the raw image.
  common_mode_filter(delta, config.common_mode, conditioner.sensitivity.high, conditioner.scratch);
  apply_normalization(conditioner.normalization, delta.values, config.normalization.strength);
  conditioner.hooks.frame_hook(delta);
  capture_with_profiles(conditioner, CaptureStage::normalized_delta, delta.values);
  // Captured before baseline_delta_stage(), which tracks the baseline and could change it.
  capture_baseline_stage(conditioner);

  // Counts this frame before the second half runs. The cap keeps the age from growing without end.
  conditioner.baseline.age = std::min(conditioner.baseline.age + 1, max_baseline_age);
  // On a frame that measured nothing, this is still the metric of an earlier one.
  measured.noise_metric = conditioner.watch.recovery.noise_metric.value;
  const StageRecord stage = baseline_delta_stage(conditioner, measured);
  // Runs even when the stage above keeps the frame from detection.
  self_profile_delta(conditioner.channels, config.channels);
  return stage;
}

// Overwrites metric_image and lends scratch to the hook, so a caller cannot keep anything in
// either across this call.
NoiseMetric measure_roughness(Conditioner& conditioner, std::vector<int16_t>& image) {
  return conditioner.hooks.noise_metric({conditioner.nodes_of(image),
                                         conditioner.nodes_of(conditioner.scratch),
                                         conditioner.nodes_of(conditioner.metric_image),
                                         conditioner.config.metric, conditioner.normalization});
}

void capture_with_profiles(Conditioner& conditioner, CaptureStage stage, ConstSamples image) {
  if (!wants_stage(conditioner.capture, stage)) return;
  // Shows the channels as the frame sent them, not their averages. They read as zero if the block
  // is absent. The buffer is local, so the capture has to be done with it before this function
  // returns.
  ChannelValues buffer = {};
  const Samples channels = std::span(buffer).first(conditioner.config.channels.count);
  read_block(conditioner.blocks[block::self_channels], channels);
  capture_stage(conditioner.capture, stage,
                locate_frame_blocks(conditioner, {image, conditioner.column_profile.delta,
                                                  conditioner.row_profile.delta, channels}));
}

}  // namespace vexa::touch
