/*
 * Rewrites runs of 16-bit samples in place, or reduces them to an extreme or a count. Products and
 * sums are formed in int and narrowed at the end, so overflow is settled in that last step, which
 * wraps or, for gains outside the special cases, saturates. No state is kept between calls.
 */
#include "Tessell2/pipeline/samples.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

template <typename Rule>
void rewrite(MutableSamples samples, size_t stride, Rule rule) {
  if (stride == 1) {  // apart, so that it vectorises
    for (int16_t& sample : samples) sample = rule(sample);
  } else {
    for (size_t i = 0; i < samples.size(); i += stride) samples[i] = rule(samples[i]);
  }
}

}  // namespace

void scale_samples(MutableSamples samples, int16_t gain, GainUnit unit, size_t stride) {
  if (unit == GainUnit::whole && gain >= -16 && gain <= 16) {
    rewrite(samples, stride, [gain](int16_t x) { return wrap16(x * gain); });
  } else if (unit == GainUnit::per_256 && gain == -128) {  // it alone rounds before it negates
    // Halving first changes the rounding: 3 gives -1 here, while (3 * -128) >> 8 would give -2.
    rewrite(samples, stride, [](int16_t x) { return wrap16(-(x >> 1)); });
  } else if (unit == GainUnit::per_256 && gain >= -4095 && gain <= 4096) {
    rewrite(samples, stride, [gain](int16_t x) { return wrap16((x * gain) >> 8); });
  } else {
    const int shift = static_cast<int>(unit);
    // The product of two 16-bit values fits in int, so only the shifted result is limited: 3000 at
    // a whole gain of 20 gives 32767.
    rewrite(samples, stride, [gain, shift](int16_t x) { return saturate16((x * gain) >> shift); });
  }
}

void add_frames(MutableSamples sum, Samples addend) {
  // The sum's length sets the count, so the addend must be at least as long.
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = wrap16(sum[i] + addend[i]);
}

void threshold_frame(MutableSamples samples, int16_t threshold) {
  for (int16_t& sample : samples) sample = sample > threshold ? sample : int16_t{0};
}

void zero_above(MutableSamples samples, int16_t limit) {
  for (int16_t& sample : samples) sample = sample > limit ? int16_t{0} : sample;
}

int16_t maximum(Samples samples) {
  // An empty run returns this value.
  int16_t largest = INT16_MIN;
  for (const int16_t sample : samples) largest = std::max(largest, sample);
  return largest;
}

int16_t minimum(Samples samples) {
  int16_t smallest = INT16_MAX;
  for (const int16_t sample : samples) smallest = std::min(smallest, sample);
  return smallest;
}

int count_above(Samples samples, int16_t threshold) {
  uint16_t count = 0;  // as wide as a sample, which is quickest; no frame has more
  for (const int16_t sample : samples) count = low16(count + (sample > threshold));
  return count;
}

}  // namespace vexa::engine
