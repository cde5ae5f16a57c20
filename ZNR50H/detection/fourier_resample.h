// Changes the size of a small image by cutting or padding its spectrum.
#pragma once

#include <array>
#include <span>

#include "ZNR50H/detection/region_image.h"

namespace vexa::touch {

inline constexpr int min_resample_length = 2;
inline constexpr int max_resample_length = 24;
inline constexpr int max_grid_size = 7;

constexpr bool can_resample(int length) {
  return length >= min_resample_length && length <= max_resample_length;
}

struct Phasor {
  float real;
  float imaginary;
};

// [n][j] is exp(-2 pi i j / n).
using DftTables = std::array<std::array<Phasor, max_resample_length>, max_resample_length + 1>;
void build_dft_tables(DftTables& tables);

// Fills `grid` with size x size values, row by row. The image's sides and `size` must be lengths
// that can be resampled, and `size` at most max_grid_size.
void resample_profiles(const DftTables& tables, const RegionImage& image, int size,
                       std::span<float> grid);

}  // namespace vexa::touch
