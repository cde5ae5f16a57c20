/*
 * Checks that decoding recovers pixels from samples taken with all rows driven at once by a code.
 * One test encodes a known signal and decodes it again, another compares with plain 64-bit sums,
 * and the last two use the full decode as the reference for half frames and panel frames. The
 * matrix depends on the rows and the split, so set_panel comes before a decode.
 */
#include "Tessell2/chip/decode.h"

#include <gtest/gtest.h>

#include <random>

#include "Tessell2/chip/drive_codes.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

struct Decode : testing::Test {
  void set_panel(int rows, int cols, int split_count = 0) {
    layout.rows = rows;
    layout.cols = cols;
    layout.split_count = split_count;
    build_decode_matrix(layout);
  }

  // Samples at full scale, so that sums pass 32 bits.
  void fill_raw() {
    std::mt19937 random(1);
    for (int16_t& sample : raw) sample = wrap16(random());
  }

  FrameLayout layout;
  Frame raw{};
  Frame pixels{};
};

TEST_F(Decode, UndoesEveryDriveCodeAndDoublesTheSignal) {
  for (int m = min_code_length; m <= std::min(max_rows, max_code_length); ++m) {
    set_panel(m, 3);
    const auto signal = [](int row, int col) { return 37 * row - 300 * col; };
    raw = {};
    for (int i = 0; i < layout.npix(); ++i) {
      for (int row = 0; row < m; ++row) {
        // Encodes by hand: in step i / 3 each row adds or subtracts its signal by its code bit,
        // the code moving on by one row with each step. The bound of 5 below leaves room for
        // rounding.
        raw[i] += code_bit(m, i / 3 + row) ? signal(row, i % 3) : -signal(row, i % 3);
      }
    }
    decode_frame_matrix(layout, raw, pixels);
    for (int i = 0; i < layout.npix(); ++i) {
      ASSERT_NEAR(pixels[i], 2 * signal(i / 3, i % 3), 5) << "m " << m << ", pixel " << i;
    }
  }
}

TEST_F(Decode, EqualsThePlainSumsInBothParts) {
  fill_raw();
  for (const int m : {10, 17, std::min(max_rows, max_code_length)}) {
    set_panel(max_rows, max_cols, max_rows - m);
    const DecodeBaseBlock base = decode_base_block(m);
    // Gives each sample of the first column the sign of its coefficient, so that no product in row
    // 0 is negative and the sum gets as large as it can.
    for (int i = 0; i < m; ++i) raw[i * max_cols] = base[i] < 0 ? INT16_MIN : INT16_MAX;
    std::vector<int64_t> matrix(max_rows * max_rows);
    // Each matrix row is the base block moved on by one, wrapping at m, so row m equals row 0 and
    // the second part starts the block afresh.
    for (int i = 0; i < max_rows * m; ++i) matrix[i] = base[(i / m + i % m) % m];

    decode_frame_matrix(layout, raw, pixels);
    for (int i = 0; i < layout.npix(); ++i) {
      const int row = i / max_cols;
      const int first = row < m ? 0 : m;
      int64_t sum = 0;
      for (int step = first; step < (row < m ? m : max_rows); ++step) {
        // If the second part has more than m steps, the index runs on into the next matrix row,
        // and past the max_rows * m filled entries it meets zeros.
        sum += matrix[row * m + step - first] * raw[step * max_cols + i % max_cols];
      }
      // A result beyond 16 bits wraps around; it is not clamped.
      ASSERT_EQ(pixels[i], wrap16(sum >> 15)) << "m " << m << ", pixel " << i;
    }
  }
}

TEST_F(Decode, HalvesInterleaveAndStayInsideThePanel) {
  fill_raw();
  set_panel(12, 3);
  Frame half{};
  decode_frame_matrix(layout, raw, half);

  set_panel(12, 5);
  // The samples are 3 wide and go to every second column from column 1 on. The third would land in
  // column 5 of a panel that ends at 4, so it must be dropped and not spill into the next row.
  decode_half_frame(layout, raw, 1, 3, pixels);
  Frame expected{};
  for (int row = 0; row < 12; ++row) {
    expected[row * 5 + 1] = half[row * 3];
    expected[row * 5 + 3] = half[row * 3 + 1];
  }
  EXPECT_EQ(pixels, expected);
}

TEST_F(Decode, APanelFrameKeepsItsReferenceRowAndMayFollowTheIndexMaps) {
  fill_raw();
  set_panel(10, 3);
  // The maps run backwards, and each ends in an index outside the panel.
  layout.row_index_map = {9, 8, 7, 6, 5, 4, 3, 2, 1, max_rows - 1};
  layout.col_index_map = {2, 0, max_cols - 1};
  Frame plain{};
  decode_frame_matrix(layout, raw, plain);

  Frame expected = plain;
  if (variant::decodes_through_index_maps) {
    expected = {};
    for (int row = 0; row < 9; ++row) {
      // Row 0 takes decoded row 9, and its first column takes column 2. The third column maps
      // outside the panel and stays 0.
      expected[row * 3] = plain[(9 - row) * 3 + 2];
      expected[row * 3 + 1] = plain[(9 - row) * 3];
    }
  }
  // The last row holds raw samples in either variant, whatever its map entry says.
  std::copy_n(&raw[30], 3, &expected[30]);
  decode_panel_frame(layout, raw, pixels);
  EXPECT_EQ(pixels, expected);
}

}  // namespace
}  // namespace vexa::engine
