// Keeps of a wet frame only the nodes around peaks that look like fingers.
#pragma once

#include <vector>

#include "ZNR50H/conditioning/labelling.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

struct Cleanup {
  explicit Cleanup(int nodes) : ratio(nodes), marks(nodes) {}

  std::vector<int16_t> ratio;  // of the last wet frame: each node over its smallest neighbour
  std::vector<uint8_t> marks;
};

void clean_wet_delta(Cleanup& cleanup, const CleanupConfig& config, Image delta, Labels& labels);

}  // namespace vexa::touch
