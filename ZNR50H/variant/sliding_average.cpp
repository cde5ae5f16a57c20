/*
 * Averages each noisy frame with up to three before it, in place, then passes it through a
 * first-order filter. remember_frame keeps the last four frames in a ring even when there is no
 * noise, and it has to run before the average, which overwrites the delta that the ring should
 * hold raw.
 */
#include "ZNR50H/detection/noise_level.h"
#include "variant.h"

namespace vexa::touch::variant {
namespace {

// Every frame is remembered, so that the average is ready when noise comes.
void remember_frame(TemporalFilter& filter, const FilterFrame& frame) {
  // After a gap or a change of frequency the older frames no longer belong with this one, so the
  // ring counts as empty and the first-order filter restarts from this frame.
  if (frames_between(filter.frame_number, frame.number) > 1 ||
      frame.frequency_index != filter.frequency_index) {
    filter.stored = 0;
    std::copy(frame.delta.begin(), frame.delta.end(), filter.first_order.state.begin());
  }
  filter.frame_number = frame.number;
  filter.frequency_index = frame.frequency_index;
  filter.newest = (filter.newest + 1) % TemporalFilter::depth;
  filter.stored = std::min(filter.stored + 1, TemporalFilter::depth);
  std::copy(frame.delta.begin(), frame.delta.end(), filter.history[filter.newest].begin());
}

void sliding_frame_average(TemporalFilter& filter, Samples delta, int frames) {
  constexpr int depth = TemporalFilter::depth;
  const int count = std::min(frames, filter.stored);
  std::fill(filter.sum.begin(), filter.sum.end(), 0);
  for (int age = 0; age < count; ++age) {
    // With the newest at 1, an age of 2 reads slot 3; adding the depth keeps the index from going
    // negative.
    add_quarters(filter.sum, filter.history[(filter.newest + depth - age) % depth]);
  }
  average_from_quarters(delta, filter.sum, count);
}

}  // namespace

TemporalFilter::TemporalFilter(int values) : sum(values), first_order(values) { history.fill(sum); }

bool temporal_filter_stage(TemporalFilter& filter, const NoiseConfig& config,
                           const FilterFrame& frame) {
  remember_frame(filter, frame);
  if (frame.noise_level == 0) return true;
  const FilterStep& step = config.filters[frame.noise_level - 1];
  if (step.frames > 1) sliding_frame_average(filter, frame.delta, step.frames);
  // Under harsh noise the first-order filter is twice as slow as its setting says.
  temporal_iir(filter.first_order, frame, step.shift + is_harsh(frame.noise_level), 1);
  return true;
}

}  // namespace vexa::touch::variant
