/*
 * Smooths a frame's delta in place with a first-order filter whose state persists between frames,
 * and builds short averages from quartered sums.
 */
#include "ZNR50H/conditioning/temporal_filter.h"

#include "common/fixed_point.h"

namespace vexa::touch {

void temporal_iir(FirstOrderFilter& filter, const FilterFrame& frame, int shift, int step) {
  const Samples values = frame.delta;
  const Samples state = filter.state;
  const bool in_turn = frames_between(filter.frame_number, frame.number) == step;
  filter.frame_number = frame.number;

  // Out of turn, a shift of 0 replaces the state with the frame. In turn, state 100, value 180 and
  // shift 2 give 120.
  const int bits = in_turn ? std::min(shift, 16) : 0;
  for (size_t i = 0; i < values.size(); ++i) {
    state[i] = wrap16(state[i] + ((values[i] - state[i]) >> bits));
    values[i] = state[i];
  }
}

void add_quarters(Samples sum, ConstSamples values) {
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = wrap16(sum[i] + (values[i] >> 2));
}

void average_from_quarters(Samples average, ConstSamples sum, int frames) {
  switch (frames) {
    case 2: store_doubled(average, sum); break;
    case 3:  // 5/4 stands in for 4/3
      // Three frames of 100 sum to 75 in quarters, and 75 + 18 gives 93.
      std::copy(sum.begin(), sum.end(), average.begin());
      add_quarters(average, sum);
      break;
    case 4: std::copy(sum.begin(), sum.end(), average.begin()); break;
  }
}

}  // namespace vexa::touch
