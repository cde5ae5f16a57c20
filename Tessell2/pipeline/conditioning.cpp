/*
 * Corrects a frame in place: overdriven pixels are zeroed, gains are evened out, and the trace
 * that a strong touch leaves across the column split is taken off. The three steps share no state.
 * Gains are in 1/256, so a gain of 256 leaves a sample as it is.
 */
#include "Tessell2/pipeline/conditioning.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint16_t gain_per_pixel = 0;
constexpr uint16_t gain_per_region = 1;

constexpr int first_column_after_split = 12;
constexpr int crosstalk_onset = 800;  // counts
constexpr int crosstalk_divisor = 20;

void apply_pixel_gain_table(MutableSamples pixels, const FrameLayout& layout) {
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = wrap16((layout.pixel_gain_table[i] * pixels[i]) >> 8);
  }
}

// The side columns lie in two regions, so the order shows in their rounding.
void apply_region_gains(MutableSamples pixels, const FrameLayout& layout) {
  for (auto region = layout.region_gains.rbegin(); region != layout.region_gains.rend(); ++region) {
    // With a count of 0, count - 1 would turn into a huge extent.
    if (region->count == 0) continue;
    // Reaches just to the region's last sample: 3 samples at stride 10 span 21.
    const size_t extent = (region->count - 1) * region->stride + 1;
    scale_samples(pixels.subspan(region->start, extent), region->gain, GainUnit::per_256,
                  region->stride);
  }
}

}  // namespace

void suppress_esd_pixels(MutableSamples pixels, int16_t esd_pixel_thd) {
  if (esd_pixel_thd != 0) zero_above(pixels, esd_pixel_thd);
}

void normalise_frame(Frame& frame, const FrameLayout& layout, uint16_t gain_config) {
  const MutableSamples pixels = std::span(frame).first(layout.npix());
  if (gain_config == gain_per_pixel) apply_pixel_gain_table(pixels, layout);
  if (gain_config == gain_per_region) apply_region_gains(pixels, layout);

  const MutableSamples reference_row = std::span(frame).subspan(layout.npix(), layout.cols);
  scale_samples(reference_row, layout.region_gains[0].gain, GainUnit::per_256);
}

void correct_split_crosstalk(PixelGrid grid) {
  for (int row = 0; row < grid.rows; ++row) {
    const MutableSamples line = grid.line(row);
    const int16_t peak = maximum(line);
    if (peak <= crosstalk_onset) continue;

    const auto peak_col = std::find(line.begin(), line.end(), peak) - line.begin();
    // The victim lies across the split from the peak: a peak of 1000 in column 5 takes 50 off
    // column 12, and one in column 12 or beyond takes it off column 11.
    const int victim = first_column_after_split - (peak_col < first_column_after_split ? 0 : 1);
    if (victim < grid.cols) line[victim] = wrap16(line[victim] - peak / crosstalk_divisor);
  }
}

}  // namespace vexa::engine
