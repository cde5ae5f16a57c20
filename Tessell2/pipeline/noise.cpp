/*
 * Rates the noise of each frame and filters the pixels to match. classify_noise smooths the
 * measured noise and moves the level by the table below; filter_frame then does nothing at level
 * 0, smooths recursively at level 1, and from level 2 on averages frames first. Noise and
 * FrameFilters have to be kept from frame to frame, since both carry history. noise_variance_16
 * stands apart and uses neither.
 */
#include "Tessell2/pipeline/noise.h"

#include <bit>
#include <numeric>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint16_t cm_disturbance = 100;  // counts of deviation

struct NoiseLevel {
  int entered_above;  // of noise_smooth
  int left_below;
  int frames_averaged;
  int iir_shift;
  uint32_t track_limit_factor;  // 1/128
};

// Entry and exit limits differ so that the level does not flutter: level 2 is entered above 50 and
// left below 35. INT16_MIN keeps level 0 from being left downwards.
constexpr std::array<NoiseLevel, 6> noise_levels{{
    {INT16_MIN, INT16_MIN, 1, 0, 128},
    {18, 14, 1, 1, 128},
    {50, 35, 2, 1, 368},
    {110, 80, 3, 1, 829},
    {300, 200, 4, 1, 1474},
    {400, 350, 4, 2, 1474},
}};

// Three frames come out at 15/16 of their average.
int16_t average_of_quarters(int16_t sum, int length) {
  // The sum is of quarter samples: three frames of 800 add up to 600, and 600 + 150 makes 750.
  if (length == 2) return wrap16(2 * sum);
  if (length == 3) return wrap16(sum + (sum >> 2));
  return sum;
}

bool average_frames(FrameFilters& filters, int length, MutableSamples pixels) {
  if (length != filters.average_length || filters.frames_accumulated == 0) {
    filters.average_length = length;
    filters.frames_accumulated = 0;
    filters.accumulator.fill(0);
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Quartering keeps the sum of up to four frames within 16 bits.
    filters.accumulator[i] = wrap16(filters.accumulator[i] + (pixels[i] >> 2));
  }
  if (++filters.frames_accumulated < length) return false;

  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = average_of_quarters(filters.accumulator[i], length);
  }
  filters.frames_accumulated = 0;
  return true;
}

void iir_filter_frame(FrameFilters& filters, int shift, MutableSamples pixels) {
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int16_t previous = filters.iir_state[i];
    pixels[i] = filters.iir_state[i] = wrap16(previous + ((pixels[i] - previous) >> shift));
  }
}

}  // namespace

void classify_noise(Noise& noise, uint16_t cm_deviation, int16_t baseline_noise) {
  noise.cm_history = low16(noise.cm_history << 1 | (cm_deviation > cm_disturbance));
  noise.cm_history_count = low8(std::popcount(noise.cm_history));
  // Moves an eighth of the way: from 40 towards 120 it goes to 50. The division drops the
  // remainder, so a difference below 8 changes nothing.
  noise.noise_smooth = wrap16(noise.noise_smooth + (baseline_noise - noise.noise_smooth) / 8);
  update_noise_level(noise);
}

// The level rises by any number of steps at once, and falls by one at a time.
void update_noise_level(Noise& noise) {
  // The search starts at the top, so from level 0 a noise_smooth of 120 leads straight to level 3.
  for (uint8_t level = noise_levels.size() - 1; level > noise.noise_level; --level) {
    if (noise.noise_smooth > noise_levels[level].entered_above) {
      noise.noise_level = level;
      return;
    }
  }
  if (noise.noise_smooth < noise_levels[noise.noise_level].left_below) --noise.noise_level;
}

bool filter_frame(FrameFilters& filters, uint8_t noise_level, MutableSamples pixels) {
  const NoiseLevel& level = noise_levels[noise_level];
  if (level.frames_averaged > 1 && !average_frames(filters, level.frames_averaged, pixels)) {
    return false;
  }
  if (level.iir_shift != 0) iir_filter_frame(filters, level.iir_shift, pixels);
  return true;
}

uint32_t widen_track_limit(uint32_t track_limit, uint8_t noise_level) {
  return (track_limit * noise_levels[noise_level].track_limit_factor) >> 7;
}

uint32_t noise_variance_16(const std::array<int16_t, 16>& row_sums) {
  const int mean = variant::scan_noise_subtracts_mean
                       ? std::accumulate(row_sums.begin(), row_sums.end(), 0) / 16
                       : 0;
  uint32_t squares = 0;
  for (const int16_t sum : row_sums) {
    const int16_t difference = wrap16(sum - mean);
    squares += low32(difference * difference);
  }
  // Sixteen sums alternating between 10 and -10 give 1600 / 15 = 106.
  return squares / 15;
}

}  // namespace vexa::engine
