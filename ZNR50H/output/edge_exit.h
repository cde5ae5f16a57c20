// Ends a fast swipe off the panel with one more report, on the edge that it crossed.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/output/report_tables.h"
#include "ZNR50H/tracking/motion.h"

namespace vexa::touch {

struct ExitTrail {
  FixedList<Position, 4> positions;
  bool ended = false;  // its edge point has been reported
};

struct EdgeExitState {
  std::array<ExitTrail, id_count> trails;
  Position extent;
  int32_t band = 0;  // output units
  int32_t overshoot = 0;
};

// The last positive values that a configuration gave.
struct EdgeExitDistances {
  float band_um = 0;
  float overshoot_um = 0;
};

void reset_prediction(EdgeExitState& state, EdgeExitDistances& distances,
                      const ProcessorConfig& config);
void predict_positions(EdgeExitState& state, const MotionState& motion, ReportTables& reports);

}  // namespace vexa::touch
