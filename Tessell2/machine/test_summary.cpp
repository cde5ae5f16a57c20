/*
 * Turns a test's pixel differences into a report of eleven words with a verdict. summarise_signal
 * compares the extremes with a minimum and with the mean. For a judgement by grid,
 * evaluate_pixel_test must fill the cells before summarise_pixel_grid holds them to separate
 * limits for border and inside.
 */
#include "Tessell2/machine/test_summary.h"

#include <numeric>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint16_t summary_word_count = 9;

constexpr int32_t fraction_unit = 10000;  // of the mean and the deviations
constexpr int32_t min_signal = 100;
constexpr int32_t max_deviation = 4000;  // 40 % of the mean
constexpr int32_t max_inner_cell = 100;
constexpr int32_t max_border_cell = 300;

enum Result { result_passed = 1, result_failed = 2 };

// A passed sense test gives 0x0201, a failed drive test 0x0102.
uint16_t verdict(TestKind kind, bool passed) {
  return low16(static_cast<int>(kind) << 8 | (passed ? result_passed : result_failed));
}

// The extremes of one kind of grid cell, as the report's 16 bits hold them.
struct CellRange {
  explicit CellRange(int32_t first) : min(wrap16(first)), max(min) {}

  void take(int32_t cell) {
    if (cell < min) min = wrap16(cell);
    if (cell > max) max = wrap16(cell);
    // Without this flag a cell of 65600 would wrap to 64 and pass the limit of 100.
    overflowed = overflowed || cell != wrap16(cell);
  }
  bool within(int32_t limit) const { return !overflowed && min >= -limit && max <= limit; }

  int16_t min;
  int16_t max;
  bool overflowed = false;
};

}  // namespace

TestSummaryReport summarise_signal(TestKind kind, Samples difference) {
  const auto [min, max] = std::minmax_element(difference.begin(), difference.end());
  const int64_t sum = std::accumulate(difference.begin(), difference.end(), int64_t{0});
  // Needs at least one pixel. A mean of 250.5 becomes 2505000; a pixel of 150 then deviates by
  // (1500000 - 2505000) / 250 = -4020, which fails.
  const int32_t mean = wrap32(sum * fraction_unit / std::ssize(difference));
  const int32_t whole_mean = mean / fraction_unit;

  // A mean of 0 has no deviations. Some pixel then lacks its signal, so the test fails anyway.
  const auto deviation = [&](int32_t value) {
    return whole_mean == 0 ? 0 : (value * fraction_unit - mean) / whole_mean;
  };
  const int32_t low = deviation(*min);
  const int32_t high = deviation(*max);
  const bool passed = *min >= min_signal && low >= -max_deviation && high <= max_deviation;

  return {self_test_report_id,
          summary_word_count,
          verdict(kind, passed),
          low16(*min),
          low16(*max),
          low16(whole_mean),
          low16(mean % fraction_unit),
          low16(low / fraction_unit),
          low16(low % fraction_unit),
          low16(high / fraction_unit),
          low16(high % fraction_unit)};
}

void evaluate_pixel_test(Samples difference, int rows, int cols, std::span<int32_t> grid) {
  for (int row = 0; row < rows - 1; ++row) {
    const Samples upper = difference.subspan(row * cols);
    const Samples lower = upper.subspan(cols);
    for (int col = 0; col < cols - 1; ++col) {
      // Pixels 500 and 510 above 600 and 610 give 0. If the last were 650, the cell would be 40.
      grid[row * (cols - 1) + col] = upper[col] - upper[col + 1] - lower[col] + lower[col + 1];
    }
  }
}

TestSummaryReport summarise_pixel_grid(std::span<const int32_t> grid, int rows, int cols) {
  CellRange border(grid[0]);
  // Row 1, column 2 of the grid, an inner cell on panels of at least 4 rows and 5 columns. The
  // loop takes both starting cells again and so notes their overflow.
  CellRange inner(grid[cols + 1]);
  for (int row = 0; row < rows - 1; ++row) {
    for (int col = 0; col < cols - 1; ++col) {
      const bool on_border = row == 0 || row == rows - 2 || col == 0 || col == cols - 2;
      (on_border ? border : inner).take(grid[row * (cols - 1) + col]);
    }
  }
  const bool passed = border.within(max_border_cell) && inner.within(max_inner_cell);
  // The array's last four words stay zero, which fills it up to summary_word_count.
  return {pixel_grid_report_id, summary_word_count, verdict(TestKind::pixel, passed),
          low16(border.min),    low16(border.max),  low16(inner.min),
          low16(inner.max)};
}

}  // namespace vexa::engine
