/*
 * Measures how far the values of a frame stray from their row's median or their line's mean, and
 * keeps a ring of such samples for one frequency together with their peak. record_noise_sample
 * restarts the history when the frequency changes, stores the sample if there is a signal, and
 * then refreshes the quiet flag. noise_level reads nothing but the peak, so it follows from what
 * has been recorded so far.
 */
#include "ZNR50H/search/noise_history.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr Ticks recent_ticks = 10 * 60 * ticks_per_second;

void reset_noise_history(NoiseHistory& history, uint16_t frequency, uint16_t noise) {
  history = {.frequency = frequency, .peak = noise};
}

uint16_t find_noise_peak(const NoiseHistory& history) {
  uint16_t peak = 0;
  for (const NoiseSample& sample : history.samples) peak = std::max(peak, sample.noise);
  return peak;
}

// A sample below the signal gate can start the history without being stored. Its noise stays the
// peak until a sample at least as large comes.
void store_sample(NoiseHistory& history, NoiseSample sample) {
  const bool overwrites = history.count == NoiseHistory::capacity;
  // Must be read before the slot is overwritten. Only the loss of a sample equal to the peak calls
  // for a scan of the whole ring.
  const bool overwrites_peak = overwrites && history.samples[history.next].noise == history.peak;
  history.samples[history.next] = sample;
  history.next = (history.next + 1) % NoiseHistory::capacity;
  if (!overwrites) ++history.count;
  if (overwrites_peak) {
    history.peak = find_noise_peak(history);
  } else {
    history.peak = std::max(history.peak, sample.noise);
  }
}

}  // namespace

uint16_t profile_noise(Image extra_rows, Samples scratch) {
  for (int row = 0; row < extra_rows.rows; ++row) {
    const Samples values = extra_rows.row(row);
    // The median is taken from a copy, so scratch must hold at least one row.
    std::copy(values.begin(), values.end(), scratch.begin());
    subtract_level(values, lower_median(scratch.first(values.size())));
  }
  return low16(find_extremes(extra_rows.values).magnitude());
}

uint16_t image_noise(Bytes image, int lines, int line_length) {
  WireReader reader(image);
  int noise = 0;
  for (int line = 0; line < lines; ++line) {
    int sum = 0;
    int largest = INT16_MIN;
    int smallest = INT16_MAX;
    for (int i = 0; i < line_length; ++i) {
      const int value = reader.i16();
      sum += value;
      largest = std::max(largest, value);
      smallest = std::min(smallest, value);
    }
    const int mean = sum / line_length;
    noise = std::max({noise, largest - mean, mean - smallest});
  }
  return low16(noise);
}

void record_noise_sample(NoiseHistory& history, NoiseSample sample, uint16_t frequency,
                         bool has_signal) {
  if (frequency != history.frequency) reset_noise_history(history, frequency, sample.noise);
  if (has_signal) store_sample(history, sample);
  // In a full ring, next names the oldest sample even right after a store. 60 samples that span
  // less than 72000 ticks are recent enough.
  history.quiet = history.count == NoiseHistory::capacity &&
                  sample.clock - history.samples[history.next].clock < recent_ticks;
}

int noise_level(const NoiseHistory& history, const NoiseConfig& config) {
  int level = 0;
  // A peak equal to a limit does not pass it: with limits of 10, 20, 30 and 40, a peak of 20 gives
  // level 1.
  for (const uint16_t limit : config.level_limits) {
    if (history.peak <= limit) break;
    ++level;
  }
  return level;
}

}  // namespace vexa::touch
