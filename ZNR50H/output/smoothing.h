// Filters each position, the more strongly the less the touch has moved of late.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/output/report_tables.h"

namespace vexa::touch {

struct SmoothedTouch {
  FixedList<Position, 9> history;  // unfiltered; empty when the filter is to start afresh
  Position filtered16;
  int strength = 0;
  int32_t motion_scale = 0;  // 0 for the nominal one
};

using SmoothingState = std::array<SmoothedTouch, id_count>;

// The old position has `strength` times the weight of the new one. The sum of the two weights is a
// power of two, or three times one.
Position blend_position(Position old, Position fresh, int strength);

void reset_smoothing_state(SmoothingState& state, const SmoothingConfig& config);
void update_adaptive_smoothing(SmoothingState& state, ReportTables& reports);

}  // namespace vexa::touch
