// The panel's geometry, and what turns its raw frames into pixels. The chip driver fills it, and
// has checked it against the limits: those who read it may trust it.
#pragma once

#include <atomic>

#include "Tessell2/sizes.h"

namespace vexa::engine {

inline constexpr uint16_t unity_gain = 256;

// `count` pixels from `start` on, `stride` apart, share one gain.
struct RegionGainRecord {
  uint16_t start = 0;
  int16_t gain = 0;
  uint16_t count = 0;
  uint8_t stride = 0;
};

// A row of the decode matrix is padded with zeros to whole vectors.
inline constexpr int decode_vector_length = 8;
inline constexpr int decode_row_length =
    (max_rows + decode_vector_length - 1) / decode_vector_length * decode_vector_length;
using DecodeRow = std::array<int16_t, decode_row_length>;

struct FrameLayout {
  int rows = 0;
  int cols = 0;
  int split_count = 0;  // the last rows, which are driven as a part of their own
  bool split_route_enabled = false;

  alignas(16) std::array<DecodeRow, max_rows> decode_matrix{};
  // For each panel line, its place among the channels in use.
  RowMap row_index_map{};
  ColumnMap col_index_map{};

  std::atomic<uint16_t> scan_frequency = 0;  // 0.1 kHz, as last programmed
  uint16_t saved_scan_frequency = 0;         // in use when the frequency scan began

  std::array<RegionGainRecord, 9> region_gains{};  // the interior first
  std::array<uint16_t, max_pixels> pixel_gain_table{};

  int main_rows() const { return rows - split_count; }  // the length of the drive code
  int npix() const { return rows * cols; }
  int nall() const { return (rows + 1) * cols; }  // with the reference row
};

}  // namespace vexa::engine
