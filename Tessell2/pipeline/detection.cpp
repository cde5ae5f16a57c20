/*
 * Turns a filtered frame into a list of touches. measure_frame_levels takes the peak and the base
 * level first; find_touches then thresholds the pixels, parts touches that run together in a quiet
 * frame, labels and measures the blobs, and builds the list from them. The steps work on the same
 * pixels and blob tables, so each relies on what the one before has left there.
 */
#include "Tessell2/pipeline/detection.h"

#include "Tessell2/pipeline/reports.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Counts.
constexpr int16_t spike_threshold = 5000;
constexpr int16_t quiet_segment_base = 50;
constexpr int noisy_segment_base_offset = 40;
constexpr int high_noise_allowance = 150;

// An eighth of the peak less 40, held within the configured limits: a peak of 1200 gives 110.
int16_t noisy_segment_base(int16_t frame_peak, const TouchConfig& config) {
  const int16_t base = wrap16((low16(frame_peak) >> 3) - noisy_segment_base_offset);
  return std::min(std::max(base, config.Threshold_Noise_Min), config.Threshold_Noise_Max);
}

int16_t quarter_peak(const FrameLevels& levels) { return wrap16(low16(levels.frame_peak) >> 2); }

// A valley below it parts two touches.
int16_t segmentation_threshold(const Pipeline& pipeline, const FrameLevels& levels) {
  // For a peak of 800, slope 8 and offset 300 the threshold is 100 - 300 + 800 = 600, or 450 with
  // high noise. The lower bound is tested first, so segment_base holds even where it exceeds
  // Threshold_Max.
  const AppliedSettings& applied = pipeline.applied;
  const int allowance = pipeline.baseline.high_noise ? high_noise_allowance : 0;
  const int16_t threshold = wrap16(((quarter_peak(levels) * applied.segmentation_slope) >> 4) -
                                   applied.segmentation_offset + levels.frame_peak - allowance);
  if (threshold < levels.segment_base) return levels.segment_base;
  return std::min(threshold, pipeline.settings.touch_config.Threshold_Max);
}

void report_label_map(Pipeline& pipeline) {
  if (!wants_stage(pipeline.controls, DebugStage::labelled)) return;
  Frame labels;
  const auto& label_map = pipeline.blob_tables.label_map;
  std::copy(label_map.begin(), label_map.end(), labels.begin());
  report_frame(pipeline, labels);
}

}  // namespace

FrameLevels measure_frame_levels(Pipeline& pipeline) {
  const MutableSamples pixels = pipeline.current().pixels;
  // Has to come before the peak is taken, as a spike would raise the levels derived from it.
  if constexpr (variant::drops_spikes_after_filtering) zero_above(pixels, spike_threshold);
  const int16_t frame_peak = maximum(pixels);
  const bool quiet = pipeline.noise.noise_level == 0;
  return {.sensitivity_high = quiet,
          .frame_peak = frame_peak,
          .segment_base = quiet ? quiet_segment_base
                                : noisy_segment_base(frame_peak, pipeline.settings.touch_config)};
}

TouchList find_touches(Pipeline& pipeline, const FrameLevels& levels) {
  const PixelGrid grid = pipeline.current();
  BlobTables& tables = pipeline.blob_tables;

  // A noisy frame is cut at a quarter of its peak and skips the segmentation below.
  threshold_frame(grid.pixels,
                  levels.sensitivity_high ? levels.segment_base : quarter_peak(levels));
  report_stage(pipeline, DebugStage::thresholded);

  if (levels.sensitivity_high) {
    suppress_weak_peaks(tables, grid, segmentation_threshold(pipeline, levels), levels.segment_base,
                        levels.frame_peak);
  }
  report_stage(pipeline, DebugStage::segmented);

  const int label_count = label_blobs_two_pass(tables, grid);
  report_label_map(pipeline);

  const BlobList blobs = merge_equivalent_blobs(tables, measure_blobs(tables, grid, label_count));
  return build_touch_list(blobs, grid, levels, pipeline.edges, pipeline.settings.touch_config);
}

}  // namespace vexa::engine
