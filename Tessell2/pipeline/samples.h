// Arithmetic on runs of samples, in place, and the view of a frame's pixels as a grid.
#pragma once

#include "Tessell2/sizes.h"

namespace vexa::engine {

using MutableSamples = std::span<int16_t>;

struct PixelGrid {
  MutableSamples pixels;  // row by row
  int rows = 0;
  int cols = 0;

  int index(int row, int col) const { return row * cols + col; }
  bool contains(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
  int16_t& at(int row, int col) const { return pixels[index(row, col)]; }
  MutableSamples line(int row) const { return pixels.subspan(index(row, 0), cols); }
};

// How many of a gain's bits are a fraction, 0 to 15.
enum class GainUnit { whole = 0, per_256 = 8 };

// Multiplies every `stride`-th sample by the gain. In the two named units the result wraps up to a
// factor of 16; otherwise it saturates.
void scale_samples(MutableSamples samples, int16_t gain, GainUnit unit, size_t stride = 1);

// Adds the first samples of `addend`, with wrap-around.
void add_frames(MutableSamples sum, Samples addend);

// Zeroes the samples that are not above the threshold.
void threshold_frame(MutableSamples samples, int16_t threshold);
// Zeroes those that are above the limit.
void zero_above(MutableSamples samples, int16_t limit);

int16_t maximum(Samples samples);
int16_t minimum(Samples samples);
int count_above(Samples samples, int16_t threshold);

}  // namespace vexa::engine
