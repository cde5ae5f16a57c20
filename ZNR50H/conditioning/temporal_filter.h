// What the chips' temporal filters share. Each variant's variant.h declares its TemporalFilter,
// with temporal_filter_stage() and discard_partial_average().
#pragma once

#include <vector>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

struct FilterFrame {
  Samples delta;  // the nodes and one extra row
  uint16_t number;
  uint16_t frequency_index;
  int noise_level;
};

// Frame numbers wrap at 16 bits.
constexpr int frames_between(uint16_t earlier, uint16_t later) {
  return static_cast<uint16_t>(later - earlier);
}

struct FirstOrderFilter {
  explicit FirstOrderFilter(int values) : state(values) {}

  std::vector<int16_t> state;
  uint16_t frame_number = 0;
};

// Expects to run on every `step`th frame, and starts afresh from one that comes out of turn.
void temporal_iir(FirstOrderFilter& filter, const FilterFrame& frame, int shift, int step);

// Averages are summed in quarters, so that four frames fit 16 bits.
void add_quarters(Samples sum, ConstSamples values);

// From the sum of two, three or four frames. Any other number leaves `average` as it is.
void average_from_quarters(Samples average, ConstSamples sum, int frames);

}  // namespace vexa::touch
