// The pipeline's reports to the host. docs/engine-commands.md has their layouts.
#pragma once

#include "Tessell2/pipeline/pipeline.h"

namespace vexa::engine {

// Where in the pipeline the host may ask to see the frame.
enum class DebugStage : uint16_t {
  delta,
  filtered,
  baseline_checked,
  crosstalk_corrected,
  water_rejected,
  thresholded,
  segmented,
  labelled,
};

// The host sees either the decoded frame, if the chip keeps the baseline, or that of one stage.
bool wants_decoded_frame(const Controls& controls);
bool wants_stage(const Controls& controls, DebugStage stage);

// Reports the current frame, if the host has asked for this stage.
void report_stage(Pipeline& pipeline, DebugStage stage);

// Sends a TouchReport if the list is empty or has changed. For a touch that has just settled it
// sends several, which replay its way so far.
void report_touches(Pipeline& pipeline, const SettledList& touches, bool report_changed);

}  // namespace vexa::engine
