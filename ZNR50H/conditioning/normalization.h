// Evens out the nodes' responses, with the calibration set of the scan frequency.
#pragma once

#include <vector>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

struct Normalization {
  const NormalizationConfig& config;
  std::vector<int16_t> gains;        // 1/1024; empty unless gains are in use
  ConstSamples metric_offsets = {};  // empty unless offsets are in use and a set is selected
  bool disabled = false;             // by the host
};

// Until a set is selected, every gain is unity.
Normalization create_normalization(const NormalizationConfig& config, int nodes);

// A frequency without a set leaves the selection as it is.
void select_normalization_set(Normalization& normalization, uint16_t frequency_index);

// The strength is in 1/16, and 0 is unity too.
void apply_normalization(const Normalization& normalization, Samples nodes, int strength);

void subtract_metric_offsets(const Normalization& normalization, Samples metric);

}  // namespace vexa::touch
