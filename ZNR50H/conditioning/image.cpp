/*
 * Small helpers over flat runs of 16-bit samples, whose arithmetic is done in int and brought back
 * to 16 bits by wrap16().
 */
#include "ZNR50H/conditioning/image.h"

#include "common/fixed_point.h"

namespace vexa::touch {

// An empty input gives a largest value below the smallest, so it reaches no level.
Extremes find_extremes(ConstSamples values) {
  int16_t largest = INT16_MIN;
  int16_t smallest = INT16_MAX;
  for (const int16_t value : values) {
    largest = std::max(largest, value);
    smallest = std::min(smallest, value);
  }
  return {largest, smallest};
}

int count_above(ConstSamples values, int level) {
  int count = 0;
  for (const int16_t value : values) count += value > level;
  return count;
}

int count_below(ConstSamples values, int level) {
  int count = 0;
  for (const int16_t value : values) count += value < level;
  return count;
}

// Reorders its input and needs at least one value. Of 4 values it returns the second smallest, of
// 5 the third.
int16_t lower_median(Samples values) {
  const auto middle = values.begin() + (values.size() - 1) / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void subtract(Samples result, ConstSamples from, ConstSamples values) {
  for (size_t i = 0; i < result.size(); ++i) result[i] = wrap16(from[i] - values[i]);
}

// Each value is read before it is written, so `result` may be `from` itself.
void store_doubled(Samples result, ConstSamples from) {
  for (size_t i = 0; i < result.size(); ++i) result[i] = wrap16(from[i] * 2);
}

void subtract_level(Samples values, int level) {
  for (int16_t& value : values) value = wrap16(value - level);
}

}  // namespace vexa::touch
