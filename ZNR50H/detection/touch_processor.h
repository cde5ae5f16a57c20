// From a conditioned delta image to the touch output: detection, tracking and report shaping.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/resolver.h"
#include "ZNR50H/output/edge_exit.h"
#include "ZNR50H/output/touch_output.h"

namespace vexa::touch {

// What outlives a context. The library keeps one from its load to its unload.
struct LastingState {
  ResolverState resolver;
  int catch_up_limit = 0;  // the last valid one
  EdgeExitDistances edge_exit;
};

struct TouchProcessor;
void destroy_touch_processor(TouchProcessor* processor);

struct TouchProcessorDeleter {
  void operator()(TouchProcessor* processor) const { destroy_touch_processor(processor); }
};
using TouchProcessorPtr = std::unique_ptr<TouchProcessor, TouchProcessorDeleter>;

// Null if the configuration is one that these stages cannot run. Both arguments must outlive the
// processor. The processor is ready once it has been reset.
TouchProcessorPtr create_touch_processor(const ProcessorConfig& config, LastingState& lasting);

// Forgets every touch: these stages' share of a full reset.
void reset_touch_processor(TouchProcessor& processor);

// Forgets the positions that wait to be reported, under every id. The touches stay tracked.
void reset_slot_table(TouchProcessor& processor);
// The same for one id, whose smoothing also starts afresh. Does nothing if there is no such id.
void reset_touch_slot(TouchProcessor& processor, int id);

struct DetectionInput {
  std::span<const int16_t> delta;  // at least rows x columns values, row by row
  uint32_t frame_number = 0;
  uint32_t scan_rate = 0;    // frames per second
  float elapsed_frames = 1;  // the report rate over the scan rate
  int frames_since_baseline = 0;
  int noise_level = 0;
  bool no_processing = false;  // conditioning has dropped the frame
  bool moisture = false;
  bool large_object = false;
  bool hold_back = false;  // hide a new touch until it has left the edge zones
};

struct DetectionResult {
  // Confirmed and tentative touches. Only a dry frame that was resolved has this count.
  std::optional<int> recent_touch_count;
};

// Fills the report slots of `output`, unless the frame is not to be processed. Allocates nothing.
DetectionResult detect_and_track(TouchProcessor& processor, const DetectionInput& input,
                                 TouchOutput& output);

// Ends the frame's lines in the feature dump, if that is open.
void end_feature_dump_frame(TouchProcessor& processor);

}  // namespace vexa::touch
