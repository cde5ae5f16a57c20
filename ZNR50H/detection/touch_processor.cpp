/*
 * Runs one frame through detection, tracking and report shaping, and owns the state that these
 * stages carry between frames. Detection offers candidates, each a level with its selected
 * regions; every candidate is tracked against the previous touches, the resolver picks one, and
 * its table becomes the touches of the frame. Reports are then built from that table and adjusted
 * in a fixed order before the output is filled. A processor has to be created, then reset, and
 * only then given frames.
 */
#include "ZNR50H/detection/touch_processor.h"

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/detection/detection.h"
#include "ZNR50H/output/catch_up.h"
#include "ZNR50H/output/postprocess.h"
#include "ZNR50H/output/report_slots.h"
#include "ZNR50H/output/smoothing.h"
#include "ZNR50H/output/stationary_lock.h"
#include "ZNR50H/output/touch_shape.h"
#include "ZNR50H/tracking/coordinate_mapper.h"
#include "ZNR50H/tracking/report_interval.h"
#include "ZNR50H/tracking/tracker.h"

namespace vexa::touch {

// `table` links one frame to the next: tracking reads it as the previous touches until
// `choose_table` replaces it. `tracked` is working space with one table per candidate, and the
// span in a `TrackedFrame` points into it, so that span is good until the next frame is tracked.
struct TouchProcessor {
  const ProcessorConfig& config;
  LastingState& lasting;

  DetectionState detection;
  RegionShapeClassifier classifier;
  DebounceFlag oversized_region{.off_frames = 50, .on_frames = 2};
  DebounceFlag strong_peak{.off_frames = 2, .on_frames = 2};

  CoordinateMapper mapper;
  ReportInterval interval;
  Tracker tracker;
  std::array<TrackedCandidate, max_candidates> tracked;
  TouchTable table;  // of the candidate last chosen

  ReportTables reports;
  ShapeState shapes;
  CatchUpState catch_up;
  SmoothingState smoothing;
  PostprocessState postprocess;
  EdgeExitState edge_exit;
  StationaryLock lock;
};

namespace {

constexpr int dip_ratio = 10;  // a frame dips if it falls below 0 by more than its peak over this

// Each side is checked before the product is formed, so it cannot overflow: 255 x 128 = 32640
// nodes pass, 255 x 129 = 32895 do not. Later stages divide by extents and units, which is why
// these must be positive.
bool is_valid(const PanelGeometry& panel) {
  const auto fits = [](int32_t lines) { return lines >= 1 && lines <= max_panel_lines; };
  return fits(panel.rows) && fits(panel.columns) && panel.rows * panel.columns <= max_panel_nodes &&
         panel.x_extent >= 1 && panel.y_extent >= 1 && panel.x_unit_um > 0 && panel.y_unit_um > 0 &&
         panel.column_pitch_um > 0 && panel.row_pitch_um > 0;
}

// The jump flag and the chosen threshold are those left by earlier tracking and resolving, since
// both run after detection. The mapper gets the frame's maximum here, before `position_touches`
// uses it.
void detect(TouchProcessor& processor, const DetectionInput& input, int32_t maximum) {
  const DetectionConfig& config = processor.config.detection;
  detect_touches(processor.detection, processor.classifier, processor.config,
                 {.delta = input.delta,
                  .maximum = maximum,
                  .noise_level = input.noise_level,
                  .wet = input.moisture,
                  .after_jump = processor.tracker.motion.jump,
                  .chosen_threshold = processor.lasting.resolver.chosen.threshold});
  debounce_flag(processor.oversized_region, processor.detection.oversized_region);
  if (config.strong_peak_suppression) {
    debounce_flag(processor.strong_peak, maximum >= to_signal(config.strong_peak_threshold));
  }
  set_frame_maximum(processor.mapper, maximum);
}

// A region for which no position can be computed adds no touch. Weak peaks belong to the frame and
// not to a candidate, so they are added to every candidate's list, each at its own level.
void position_touches(TouchProcessor& processor, const LevelCandidate& candidate,
                      TouchList& touches) {
  const auto add = [&](int level, int region, TouchKind kind) {
    const auto touch = compute_touch_position(processor.mapper, processor.detection.segmentation,
                                              level, region, kind);
    if (touch) touches.push(*touch);
  };
  touches.clear();
  for (const int region : candidate.selected_regions) {
    add(candidate.level, region, TouchKind::region);
  }
  for (const WeakPeak& peak : processor.detection.weak_peaks) {
    add(peak.level, peak.region, TouchKind::weak_peak);
  }
}

struct TrackedFrame {
  std::span<const TrackedCandidate> candidates;
  bool untouched;  // the last of them had no new touch
};

// A frame without candidates is still tracked once, so that the previous touches are carried on.
// It then goes under the level of whichever candidate last headed the list.
TrackedFrame track_candidates(TouchProcessor& processor, const DetectionInput& input) {
  const TrackerConfig& config = processor.config.tracker;
  const ClassifierVerdict& verdict = processor.classifier.verdict;
  Tracker& tracker = processor.tracker;
  // This call still gets the hold time set for the previous frame; the gates for the present noise
  // and moisture are configured after it.
  update_track_states(tracker.hypotheses, processor.table, tracker.motion, tracker.interval,
                      tracker.times.hold);
  tracker.times = configure_tracker_gates(config, input.noise_level, input.moisture);
  const TrackingFrame frame{.noise_level = input.noise_level,
                            .wet = input.moisture,
                            .elapsed_frames = input.elapsed_frames,
                            .frames_since_baseline = input.frames_since_baseline,
                            .resolved_frames = processor.lasting.resolver.resolved_frames,
                            .classified = verdict.recent};

  const CandidateList& candidates = processor.detection.candidates;
  const int count = std::max(candidates.size(), 1);
  bool untouched = true;
  for (int index = 0; index < count; ++index) {
    auto& [candidate, table] = processor.tracked[index];
    candidate = candidates[index];
    // The entry copied from an empty list may carry regions of an earlier frame, which must not be
    // positioned again. Weak peaks can still give this pass touches.
    if (candidates.empty()) candidate.selected_regions.clear();
    position_touches(processor, candidate, table.touches);
    untouched = table.touches.empty();
    table.classification_score =
        classification_score(verdict, processor.detection.segmentation, candidate.level);
    // Every candidate is matched with the same previous touches, because `processor.table` is not
    // replaced until one of them has been chosen.
    track_touches(tracker, config, frame, processor.table, table);
  }
  return {std::span(processor.tracked).first(count), untouched};
}

void choose_table(TouchProcessor& processor, const TrackedFrame& tracked,
                  const Extremes& extremes) {
  // With a peak of 200 counts, a smallest value of -21 is a dip (-210 < -200) and -20 is not.
  const ResolverFrame frame{.maximum = to_signal(extremes.largest),
                            .negative_dip = extremes.smallest * dip_ratio < -extremes.largest,
                            .after_jump = processor.tracker.motion.jump};
  const Resolution resolution =
      resolve_candidates(processor.lasting.resolver, processor.config, tracked.candidates,
                         processor.classifier.verdict, frame);
  // The history is cleared after the resolver has used the verdict. The flag comes from the last
  // candidate, whichever one was chosen.
  if (tracked.untouched) processor.classifier.history = {};
  // The table is copied out of the working space, so `suppressed` has to be set after the copy or
  // it would be overwritten.
  processor.table = tracked.candidates[resolution.index].table;
  processor.table.suppressed = resolution.large_object;
  drop_tentative_records(processor.tracker.hypotheses);
}

// The order matters. Catch-up may put held points in front of the current one and hide tentative
// touches, and postprocessing may hide touches near the edge. Edge prediction comes after both,
// because it adds every point of a shown report to its trail and drops the trail of a hidden one.
void shape_reports(TouchProcessor& processor, const DetectionInput& input) {
  const ProcessorConfig& config = processor.config;
  ReportTables& reports = processor.reports;
  build_touch_tables(reports, processor.table, input.frame_number);
  estimate_touch_shape(processor.shapes, config, processor.detection.segmentation, processor.table,
                       input.noise_level, reports);
  resolve_duplicate_touches(reports, processor.table, config.panel);
  if (config.report.catch_up) {
    generate_subframe_reports(processor.catch_up, processor.lasting.catch_up_limit, reports);
  }
  if (config.smoothing.enable) update_adaptive_smoothing(processor.smoothing, reports);
  postprocess_positions(processor.postprocess, input.hold_back, reports);
  if (config.edge_exit.enable) {
    predict_positions(processor.edge_exit, processor.tracker.motion, reports);
  }
  if (config.lock.enable) apply_stationary_lock(processor.lock, reports);
}

}  // namespace

TouchProcessorPtr create_touch_processor(const ProcessorConfig& config, LastingState& lasting) {
  // Checked before anything is allocated, since the panel's size determines the label and node
  // storage. If a later step fails, the smart pointer frees the processor.
  if (!is_valid(config.panel) || config.tracker.max_touches > max_slot_entries) return nullptr;
  TouchProcessorPtr processor(new TouchProcessor{config, lasting});
  create_segmentation(processor->detection.segmentation, config.panel.columns, config.panel.rows);
  create_classifier(processor->classifier);
  configure_postprocess(processor->postprocess, config);
  if (!create_coordinate_mapper(processor->mapper, config.panel) ||
      !configure_classifier(processor->classifier, config.classifier)) {
    return nullptr;
  }
  return processor;
}

// The deletion is done here because `TouchProcessor` is an incomplete type for users of the
// header.
void destroy_touch_processor(TouchProcessor* processor) { delete processor; }

// The first reset also completes the setup: it is here that the mapper, the smoothing, the edge
// distances and the lock receive their configuration. The postprocess margins were set at creation
// and are kept. Values in `lasting` change only if the configuration gives valid ones.
void reset_touch_processor(TouchProcessor& processor) {
  const ProcessorConfig& config = processor.config;
  reset_coordinate_mapper(processor.mapper, config.panel, config.mapper);
  processor.oversized_region.counter = 0;
  processor.strong_peak.counter = 0;
  processor.interval = {};
  reset_tracker(processor.tracker, config);
  processor.table = {};

  processor.shapes = {};
  reset_slot_table(processor);
  if (config.report.catch_up) {
    set_report_multiplier(processor.lasting.catch_up_limit, config.report.catch_up_limit);
  }
  reset_smoothing_state(processor.smoothing, config.smoothing);
  reset_postprocess(processor.postprocess);
  if (config.edge_exit.enable) {
    reset_prediction(processor.edge_exit, processor.lasting.edge_exit, config);
  }
  reset_stationary_lock(processor.lock, config);
}

void reset_slot_table(TouchProcessor& processor) { processor.catch_up = {}; }

void reset_touch_slot(TouchProcessor& processor, int id) {
  // The id serves as an array index below, so one out of range has to be turned away first.
  if (id < 0 || id >= id_count) return;
  processor.catch_up[id].clear();
  processor.smoothing[id].history.clear();
}

DetectionResult detect_and_track(TouchProcessor& processor, const DetectionInput& input,
                                 TouchOutput& output) {
  const ProcessorConfig& config = processor.config;
  Tracker& tracker = processor.tracker;
  // A reference, so after `choose_table` it shows the touches of this frame.
  const TouchTable& table = processor.table;
  // Updated ahead of the early return, so that the interval also takes account of frames that are
  // dropped.
  tracker.interval =
      update_report_interval(processor.interval, input.frame_number, input.scan_rate);
  if (input.no_processing) return {};

  const Extremes extremes =
      find_extremes(input.delta.first(config.panel.rows * config.panel.columns));
  detect(processor, input, to_signal(extremes.largest));
  choose_table(processor, track_candidates(processor, input), extremes);

  DetectionResult result;
  // A suppressed frame still fills the output, but without reports. Clearing the postprocess slots
  // makes touches go through the edge zone rules afresh afterwards.
  if (table.suppressed) {
    processor.reports.clear();
    reset_postprocess(processor.postprocess);
  } else {
    // Has to follow the choice of the table and precede the shaping, which reads the motion to
    // predict exits.
    update_lost_tracks(tracker.motion, config.tracker, table, tracker.interval);
    if (!input.moisture) result.recent_touch_count = table.count_if(is_present);
    shape_reports(processor, input);
  }

  const PanelCondition condition{processor.oversized_region.state, processor.strong_peak.state,
                                 input.moisture || input.large_object};
  fill_touch_output(output, config, table, processor.reports, condition);
  return result;
}

void end_feature_dump_frame(TouchProcessor& processor) { end_dump_line(processor.classifier); }

}  // namespace vexa::touch
