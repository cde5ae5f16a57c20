#include "Tessell2/chip/decode.h"

#include "Tessell2/chip/drive_codes.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// The coefficients are in 1/65536, so this doubles the signal.
constexpr int decode_shift = 15;

// The sense lines of a raw frame, and where their pixels go in a row of the decoded one.
struct SenseLines {
  Samples raw;
  int raw_cols;
  int first_col;
  int col_step;
};

// This is the engine's hottest loop. A length that is fixed, and a whole number of vectors, lets
// the compiler turn it into a few multiply-adds. The sum may wrap.
template <size_t Length>
uint32_t dot_product(const DecodeRow& coefficients, const std::array<int16_t, Length>& samples) {
  uint32_t sum = 0;
  // Unrolls the vectors. Left alone, the compiler takes the short lengths apart into scalars.
#pragma GCC unroll 7
  for (size_t i = 0; i < Length; ++i) sum += static_cast<uint32_t>(coefficients[i] * samples[i]);
  return sum;
}

// Decodes the `steps` rows from `first_row` on, with the shortest dot product that spans them.
template <int Length = decode_row_length>
void decode_part(const FrameLayout& layout, int first_row, int steps, SenseLines lines,
                 std::span<int16_t> pixels) {
  if constexpr (Length > decode_vector_length) {
    constexpr int shorter = Length - decode_vector_length;
    if (steps <= shorter) return decode_part<shorter>(layout, first_row, steps, lines, pixels);
  }
  const int cols = layout.cols;
  const int end_row = first_row + steps;
  alignas(16) std::array<int16_t, Length> samples{};
  for (int k = 0, col = lines.first_col; k < lines.raw_cols && col < cols;
       ++k, col += lines.col_step) {
    for (int i = 0; i < steps; ++i) samples[i] = lines.raw[(first_row + i) * lines.raw_cols + k];
    for (int r = first_row; r < end_row; ++r) {
      pixels[r * cols + col] =
          wrap16(dot_product(layout.decode_matrix[r], samples) >> decode_shift);
    }
  }
}

void decode_lines(const FrameLayout& layout, const SenseLines& lines, std::span<int16_t> pixels) {
  decode_part(layout, 0, layout.main_rows(), lines, pixels);
  decode_part(layout, layout.main_rows(), layout.split_count, lines, pixels);
}

// A line whose channel lies beyond the frame, because more are in use than the panel has, reads 0.
void sort_into_panel_order(const FrameLayout& layout, const Frame& by_channel, Frame& frame) {
  const int rows = layout.rows;
  const int cols = layout.cols;
  for (int r = 0; r < rows; ++r) {
    const int row = layout.row_index_map[r];
    for (int c = 0; c < cols; ++c) {
      const int col = layout.col_index_map[c];
      frame[r * cols + c] = row < rows && col < cols ? by_channel[row * cols + col] : int16_t{0};
    }
  }
}

}  // namespace

// The rows of the split part repeat those of the main part, cut to its length. If it is the longer
// of the two, each runs on into the row below, and the last ones into zeros.
void build_decode_matrix(FrameLayout& layout) {
  const int m = layout.main_rows();
  const DecodeBaseBlock base = decode_base_block(m);
  layout.decode_matrix = {};
  for (int r = 0; r < layout.rows; ++r) {
    const int steps = r < m ? m : layout.split_count;
    for (int i = 0; i < steps && r + i / m < layout.rows; ++i) {
      layout.decode_matrix[r][i] = base[(r + i / m + i) % m];
    }
  }
}

void decode_frame_matrix(const FrameLayout& layout, Samples raw, std::span<int16_t> pixels) {
  decode_lines(layout, {raw, layout.cols, 0, 1}, pixels);
}

void decode_panel_frame(const FrameLayout& layout, Samples raw, Frame& frame) {
  if (variant::decodes_through_index_maps) {
    Frame by_channel;
    decode_frame_matrix(layout, raw, by_channel);
    sort_into_panel_order(layout, by_channel, frame);
  } else {
    decode_frame_matrix(layout, raw, frame);
  }
  std::copy_n(raw.begin() + layout.npix(), layout.cols, frame.begin() + layout.npix());
}

void decode_half_frame(const FrameLayout& layout, Samples raw, int phase, int half_cols,
                       std::span<int16_t> pixels) {
  decode_lines(layout, {raw, half_cols, phase & 1, 2}, pixels);
}

}  // namespace vexa::engine
