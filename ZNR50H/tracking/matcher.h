// Gives new touches the ids of the hypothesis that fits them best.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/tracking/hypotheses.h"

namespace vexa::touch {

struct MatchSettings {
  const TrackerConfig& config;
  const MotionState& motion;
  int32_t gate16;  // how far from its predicted position a touch may be, on each axis
};

struct Matching {
  int frames_back = 0;                             // which hypothesis was taken
  std::array<int32_t, max_table_touches> costs{};  // for each new touch that got an id
};

Matching match_touches(const HypothesisRing& ring, const MatchSettings& settings, TouchList& found);

}  // namespace vexa::touch
