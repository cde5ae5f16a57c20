// The road from a raw frame to a touch report. It runs on the receive thread.
#pragma once

#include <atomic>
#include <functional>

#include "Tessell2/chip/frame_layout.h"
#include "Tessell2/config/settings.h"

namespace vexa::engine {

enum class BaselineMode : uint16_t { chip, fixed, tracked_and_checked, tracked };

// The working values that host commands set, until the settings are next applied. While the engine
// is stopped they do so on the host's thread.
struct Controls {
  std::atomic<uint32_t> report_mode = 0;
  std::atomic<uint16_t> debug_stage = 0;
  std::atomic<BaselineMode> baseline_mode = BaselineMode::chip;
  std::atomic<uint32_t> track_limit = 0;
  std::atomic<uint16_t> threshold_movement1 = 0;
  std::atomic<uint16_t> water_rejection = 0;
};

struct Pipeline {
  const Settings& settings;  // may change between two frames
  const FrameLayout& layout;
  // Asks the record handler for a new baseline.
  std::function<void()> restart_transition;

  Controls controls{};
};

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

// The noise of one frame of the frequency scan, from its row sums.
uint32_t noise_variance_16(const std::array<int16_t, 16>& row_sums);

// Any thread may call these two.
void set_level_threshold(Pipeline& pipeline, int16_t value);
void request_frequency_change(Pipeline& pipeline);

// Sends the first npix() samples as a FrameReport.
void report_frame(Pipeline& pipeline, Samples frame);

}  // namespace vexa::engine
