/*
 * Brings an image to a square grid by resampling its rows and then its columns through their
 * Fourier spectra. Both passes use the same row routine, which also transposes its result, so the
 * second pass works on the former columns and restores the orientation. build_dft_tables must have
 * run first, and lengths are not checked here, so callers must keep to those the tables cover.
 */
#include "ZNR50H/detection/fourier_resample.h"

#include <algorithm>

#include "common/portable_math.h"

namespace vexa::touch {
namespace {

using Spectrum = std::array<Phasor, max_resample_length>;
// Holds the image, and the image with its rows resampled.
constexpr int max_profile_values = std::max(max_image_nodes, max_resample_length* max_grid_size);
using Profiles = std::array<float, max_profile_values>;

// One bin, normalised by the length.
Phasor dft(const DftTables& tables, std::span<const float> samples, int bin) {
  const int length = static_cast<int>(samples.size());
  Phasor sum{};
  for (int n = 0; n < length; ++n) {
    // The turns repeat after `length` steps, so the remainder keeps the index inside the table:
    // for length 6, bin 4 and sample 5, 20 becomes 2.
    const Phasor& turn = tables[length][bin * n % length];
    sum.real += samples[n] * turn.real;
    sum.imaginary += samples[n] * turn.imaginary;
  }
  // Dividing by the old length here leaves the inverse without a factor, so a row of constant 5 is
  // still 5 at its new length.
  return {sum.real / static_cast<float>(length), sum.imaginary / static_cast<float>(length)};
}

// The real part alone.
void inverse_dft(const DftTables& tables, const Spectrum& spectrum, std::span<float> samples) {
  const int length = static_cast<int>(samples.size());
  for (int n = 0; n < length; ++n) {
    samples[n] = 0;
    for (int bin = 0; bin < length; ++bin) {
      const Phasor& turn = tables[length][bin * n % length];
      // The tables turn backwards, and the inverse needs the opposite turn. The real part of a
      // product with the conjugate is this sum, hence the plus sign.
      samples[n] += spectrum[bin].real * turn.real + spectrum[bin].imaginary * turn.imaginary;
    }
  }
}

// The highest frequencies, which lie in the middle of the spectrum, are dropped or filled with 0.
void fourier_resample(const DftTables& tables, std::span<const float> from, std::span<float> to) {
  const int old_length = static_cast<int>(from.size());
  const int new_length = static_cast<int>(to.size());
  if (old_length == new_length) {
    std::copy(from.begin(), from.end(), to.begin());
    return;
  }
  // Shrinking 10 to 7 keeps 4 low bins and 3 high ones; growing 4 to 7 keeps 3 and 1.
  const int low_bins = new_length < old_length ? old_length / 2 - (old_length - new_length - 1) / 2
                                               : old_length / 2 + 1;
  const int high_bins = std::min(old_length, new_length) - low_bins;

  // Must start at 0, as the bins between the two loops are not written when the row grows.
  Spectrum spectrum{};
  for (int bin = 0; bin < low_bins; ++bin) spectrum[bin] = dft(tables, from, bin);
  for (int back = 1; back <= high_bins; ++back) {
    // Negative frequencies are counted from the end, so they move with the length: when 4 grows to
    // 7, bin 3 becomes bin 6.
    spectrum[new_length - back] = dft(tables, from, old_length - back);
  }
  inverse_dft(tables, spectrum, to);
}

// Makes a row into a column of a matrix that has `columns` columns.
void interleave_profile(std::span<const float> profile, int column, int columns,
                        std::span<float> matrix) {
  for (int row = 0; row < std::ssize(profile); ++row) matrix[row * columns + column] = profile[row];
}

// Resamples each row to `size` values, and transposes the result.
void resample_rows(const DftTables& tables, std::span<const float> from, int rows, int columns,
                   int size, std::span<float> to) {
  // `size` must not exceed max_grid_size, the length of this buffer.
  std::array<float, max_grid_size> buffer;
  const auto profile = std::span(buffer).first(size);
  for (int row = 0; row < rows; ++row) {
    fourier_resample(tables, from.subspan(row * columns, columns), profile);
    interleave_profile(profile, row, rows, to);
  }
}

}  // namespace

void build_dft_tables(DftTables& tables) {
  for (int length = min_resample_length; length <= max_resample_length; ++length) {
    for (int step = 0; step < length; ++step) {
      const double turns = static_cast<double>(step) / length;
      // The sine is negated to give the forward transform's direction, which dft and inverse_dft
      // both count on.
      tables[length][step] = {static_cast<float>(portable::cos_turns(turns)),
                              static_cast<float>(-portable::sin_turns(turns))};
    }
  }
}

void resample_profiles(const DftTables& tables, const RegionImage& image, int size,
                       std::span<float> grid) {
  Profiles rows;
  std::copy_n(image.values.begin(), image.height * image.width, rows.begin());
  Profiles columns;
  // A 5 by 3 image with size 7 becomes 7 rows of 5 here, and 7 by 7 in the next pass.
  resample_rows(tables, rows, image.height, image.width, size, columns);
  resample_rows(tables, columns, size, image.height, size, grid);
}

}  // namespace vexa::touch
