// What the touch library does for the ZNR50H. Every variant declares the same names.
#pragma once

#include <array>
#include <vector>

#include "ZNR50H/conditioning/temporal_filter.h"

namespace vexa::touch::variant {

// A search whose result proves much too hopeful is repeated at once, in another order.
inline constexpr bool rechecks_in_alternate_order = true;
// A run of frames with little noise ends a verification, even under a finger.
inline constexpr bool good_frames_end_verification = true;

// A sliding average: every frame yields a report.
struct TemporalFilter {
  static constexpr int depth = 4;

  explicit TemporalFilter(int values);

  std::array<std::vector<int16_t>, depth> history;
  int newest = 0;
  int stored = 0;
  uint16_t frame_number = 0;
  uint16_t frequency_index = 0;
  std::vector<int16_t> sum;
  FirstOrderFilter first_order;
};

// Filters the delta as its noise level asks. False if the frame is not to be processed.
bool temporal_filter_stage(TemporalFilter& filter, const NoiseConfig& config,
                           const FilterFrame& frame);

// Called when a frame with a touch goes to detection. A sliding average has nothing partial.
inline void discard_partial_average(TemporalFilter&) {}

}  // namespace vexa::touch::variant
