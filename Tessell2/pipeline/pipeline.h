// The road from a raw frame to a touch report. It runs on the receive thread.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "Tessell2/chip/frame_layout.h"
#include "Tessell2/config/settings.h"
#include "Tessell2/pipeline/baseline.h"
#include "Tessell2/pipeline/debounce.h"
#include "Tessell2/pipeline/noise.h"
#include "common/level_threshold.h"

namespace vexa::engine {

// The working values that host commands set, until the settings are next applied. While the engine
// is stopped they do so on the host's thread.
struct Controls {
  std::atomic<uint32_t> report_mode = 0;
  std::atomic<uint16_t> debug_stage = 0;
  std::atomic<BaselineMode> baseline_mode = BaselineMode::chip;
  std::atomic<uint32_t> track_limit = 0;
  std::atomic<uint16_t> threshold_movement1 = 0;
  std::atomic<uint16_t> water_rejection = 0;
  // Detection does not wait for it: each frame takes its sensitivity from the noise level.
  std::atomic<Sensitivity> sensitivity = Sensitivity{2600, 200};
};

// The working values that only applying the settings changes.
struct AppliedSettings {
  uint32_t track_limit = 0;
  uint8_t movement_frame_count = 0;  // for which a new episode has threshold_movement0
  uint16_t threshold_movement0 = 0;
  int16_t segmentation_slope = 0;  // 1/64
  uint16_t segmentation_offset = 0;
};

struct Episode {
  int touch_episode = 1;  // 1 until an episode has begun; then it counts on, up to 20
  int touch_age = 0;      // frames since the first track began, up to 50
  int touch_count = 0;
  bool touches_reported = false;  // and not yet their lift
  uint32_t skip_track_limit = 0;  // the track limit between averaged frames
};

struct Pipeline {
  const Settings& settings;  // may change between two frames
  const FrameLayout& layout;
  // Asks the record handler for a new baseline.
  std::function<void()> restart_transition;

  Controls controls{};
  AppliedSettings applied{};
  EdgeLimits edges{.y = {&settings.touch_config.comp_y_finger},
                   .x = {&settings.touch_config.comp_x_finger}};

  Frame current_frame{};  // each stage changes it in place
  bool touch_present = false;
  std::atomic<uint16_t> frame_counter = 0;  // of the decoded frames
  int frames_since_start = 0;
  uint16_t report_sequence = 0;

  Baseline baseline{};
  Noise noise{};
  FrameFilters filters{};
  BlobTables blob_tables{};
  std::optional<MatchFlags> match_flags{};  // of the last blob classified, until they are stored
  Tracker tracker{};
  SnapList snap_list{};
  Debouncer debouncer{};
  Episode episode{};

  PixelGrid current() {
    return {std::span(current_frame).first(layout.npix()), layout.rows, layout.cols};
  }
};

// Forgets all that earlier frames have left: the baseline, the noise history, the filters and the
// tracks. The settings, the working values that host commands set and the counters stay.
void clear_processing_state(Pipeline& pipeline);

// Derives the working values from the settings. The larger range goes to the row axis.
void apply_pipeline_settings(Pipeline& pipeline, uint16_t range_a, uint16_t range_b);

// Both take at least nall() raw samples.
void capture_baseline(Pipeline& pipeline, Samples raw);
void process_frame(Pipeline& pipeline, Samples raw);

// Decodes a frame as the pipeline's first stage does, with all that stage counts and reports.
void decode_current_frame(Pipeline& pipeline, Samples raw, Frame& frame);

// What the record handler asks after a frame.
bool touch_present(const Pipeline& pipeline);
// Noise has been high for long enough to look for a better frequency.
bool noise_persists(const Pipeline& pipeline);
// A new baseline would take in a touch that lies on a sound one. Logs the score that it measures.
bool should_put_off_frequency_change(Pipeline& pipeline);
// And what it tells.
void forget_noise(Pipeline& pipeline);  // the frequency has changed
void resume_after_frequency_scan(Pipeline& pipeline);
// Level 0 takes the finger's edge tables and the normal threshold, 1 the stylus's and the high one.
void select_sensitivity(Pipeline& pipeline, uint8_t level);

// Any thread may call these two.
void set_level_threshold(Pipeline& pipeline, int16_t value);
void request_frequency_change(Pipeline& pipeline);

// Sends the first npix() samples as a FrameReport.
void report_frame(Pipeline& pipeline, Samples frame);

}  // namespace vexa::engine
