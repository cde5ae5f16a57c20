// The way of one scan through the stages. The caller has checked that its blocks are long enough.
#pragma once

#include "ZNR50H/records/scan_input.h"
#include "ZNR50H/runtime/touch_context.h"

namespace vexa::touch {

// Fills the context's output, which the caller has cleared, and for a touch scan its capture list.
void process_touch_frame(TouchContext& context, const ScanInput& scan);

// Takes a baseline that the chip has sent, in place of the next frame's image.
void load_baseline_from_frame(TouchContext& context, const BlockSet& baseline);

void advance_frame_clock(FrameClock& clock, uint32_t report_rate, uint32_t scan_rate,
                         uint64_t frame_time_us);

}  // namespace vexa::touch
