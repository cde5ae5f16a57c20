#include "Tessell2/chip/normalisation.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

enum Region { interior, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right };

int sum_of_gains(const FrameLayout& layout, const RegionGainRecord& region) {
  int sum = 0;
  for (int i = 0; i < region.count; ++i) {
    sum += layout.pixel_gain_table[region.start + i * region.stride];
  }
  return sum;
}

void average_region_gains(FrameLayout& layout) {
  auto& regions = layout.region_gains;
  for (int i = left; i <= bottom_right; ++i) {
    regions[i].gain = wrap16(sum_of_gains(layout, regions[i]) / regions[i].count);
  }
  // The interior's record takes in the side edges, which its gain leaves out. The divisor is more
  // than the number of pixels summed; tuned thresholds depend on it.
  const int sum = sum_of_gains(layout, regions[interior]) - sum_of_gains(layout, regions[left]) -
                  sum_of_gains(layout, regions[right]);
  regions[interior].gain = wrap16(sum / ((layout.cols - 1) * (layout.rows - 1)));
}

}  // namespace

void build_region_gains(FrameLayout& layout, const FrequencyConfiguration& config) {
  const int rows = layout.rows;
  const int cols = layout.cols;
  const auto place = [&](Region region, int row, int col, int count, int stride) {
    layout.region_gains[region] = {low16(row * cols + col), wrap16(config.nine_region_gain[region]),
                                   low16(count), low8(stride)};
  };
  place(interior, 1, 0, (rows - 2) * cols, 1);
  place(left, 1, 0, rows - 2, cols);
  place(right, 1, cols - 1, rows - 2, cols);
  place(top, 0, 1, cols - 2, 1);
  place(bottom, rows - 1, 1, cols - 2, 1);
  place(top_left, 0, 0, 1, 1);
  place(top_right, 0, cols - 1, 1, 1);
  place(bottom_left, rows - 1, 0, 1, 1);
  place(bottom_right, rows - 1, cols - 1, 1, 1);

  // The side edges get the interior's gain as well, so theirs is relative to it.
  for (const Region side : {left, right}) {
    int16_t& gain = layout.region_gains[side].gain;
    gain = wrap16(gain * unity_gain / layout.region_gains[interior].gain);
  }
}

void build_normalisation_table(FrameLayout& layout, const FrequencyConfiguration& config) {
  const int target = variant::fixed_target_peak.value_or(wrap16(config.actual_peak));
  for (int i = 0; i < layout.npix(); ++i) {
    const int peak = config.signal_peaks[i];
    layout.pixel_gain_table[i] = peak == 0 ? unity_gain : low16(target * unity_gain / peak);
  }
  average_region_gains(layout);
}

}  // namespace vexa::engine
