// The TouchContext: a configuration, and the state of every stage that runs on it.
#pragma once

#include <memory>
#include <optional>

#include "ZNR50H/conditioning/conditioner.h"
#include "ZNR50H/detection/touch_processor.h"
#include "ZNR50H/records/capture.h"
#include "ZNR50H/search/frequency_search.h"

namespace vexa::touch {

struct FrameClock {
  Ticks ticks = 0;
  std::optional<uint64_t> previous_time_us;
  float elapsed_frames = 1;  // report intervals since the last frame
};

// The stages refer to `config` and to each other, so a context stays where it was made.
struct TouchContext {
  static constexpr uint16_t live_magic = 5412;

  explicit TouchContext(const TouchLibConfig& source);
  TouchContext(const TouchContext&) = delete;

  uint16_t magic = 0;  // set once every stage exists
  TouchLibConfig config;

  FrameClock clock;
  std::optional<uint16_t> frequency_index;  // of the last touch scan
  bool rebaseline_requested = true;

  CaptureList capture;
  FrequencySearch search;
  Conditioner conditioner;
  TouchProcessorPtr processor;
  TouchOutput output = {};
};

// Null if the configuration is one that the stages cannot run.
std::unique_ptr<TouchContext> init_processing(const TouchLibConfig& config, LastingState& lasting);

enum class ResetMode {
  // Forgets every touch and every suspicion about the baseline, and abandons a frequency search.
  // The baseline itself stays, and so does whatever the host has set.
  full,
  slot_table,  // see reset_slot_table()
  one_slot,    // see reset_touch_slot()
};

void reset_touch_context(TouchContext& context, ResetMode mode = ResetMode::full, int slot = 0);

void destroy_touch_context(std::unique_ptr<TouchContext>& context);

inline void apply_capture_mask(TouchContext& context, uint32_t mask) {
  context.capture.mask = mask;
}

}  // namespace vexa::touch
