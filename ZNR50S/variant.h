// What the touch library does for the ZNR50S. ZNR50H/variant/variant.h explains the names.
#pragma once

#include <vector>

#include "ZNR50H/conditioning/temporal_filter.h"

namespace vexa::touch::variant {

// Candidates are always measured in ascending order, and only a bare panel ends a verification.
inline constexpr bool rechecks_in_alternate_order = false;
inline constexpr bool good_frames_end_verification = false;

// A block average: under noise, only the frame that completes a block yields a report.
struct TemporalFilter {
  explicit TemporalFilter(int values) : sum(values), first_order(values) {}

  std::vector<int16_t> sum;
  int summed = 0;  // frames of the block so far
  int block_size = 0;
  uint16_t frame_number = 0;
  FirstOrderFilter first_order;
};

bool temporal_filter_stage(TemporalFilter& filter, const NoiseConfig& config,
                           const FilterFrame& frame);

void discard_partial_average(TemporalFilter& filter);

}  // namespace vexa::touch::variant
