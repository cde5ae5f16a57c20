/*
 * Subtracts from each line of the delta the median of those of its values that lie inside a
 * window. Both directions share filter_line(), which sees a row or a column segment as a start, a
 * length and a stride. The row pass writes into the delta, so the column pass works on values
 * already corrected by row.
 */
#include "ZNR50H/conditioning/common_mode.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

enum CommonMode : uint8_t { rows_then_columns = 0, rows_only = 1, columns_only = 2 };

constexpr int most_row_values = 40;
constexpr int most_column_values = 52;

struct Pass {
  int low;  // both excluded
  int high;
  int most_values;  // a line with more inside the window is left alone
  int stride;       // from one value of a line to the next
  Samples scratch;
};

void filter_line(Samples values, int first, int length, const Pass& pass) {
  int count = 0;
  for (int i = 0; i < length; ++i) {
    const int16_t value = values[first + i * pass.stride];
    if (value > pass.low && value < pass.high) pass.scratch[count++] = value;
  }
  // Also ends the call for an empty segment, since lower_median() needs at least one value.
  if (count == 0 || count > pass.most_values) return;

  const int16_t median = lower_median(pass.scratch.first(count));
  for (int i = 0; i < length; ++i) {
    int16_t& value = values[first + i * pass.stride];
    value = wrap16(value - median);
  }
}

void filter_rows(Image delta, MedianWindow window, int shift, Samples scratch) {
  // Shifts before negating, so that both sides round towards zero: 25 gives -12, not -13.
  const Pass pass = {.low = -(window.below >> shift),
                     .high = window.above >> shift,
                     .most_values = most_row_values,
                     .stride = 1,
                     .scratch = scratch};
  for (int row = 0; row < delta.rows; ++row) {
    filter_line(delta.values, row * delta.columns, delta.columns, pass);
  }
}

void filter_columns(Image delta, MedianWindow window, int split_row, int shift, Samples scratch) {
  const Pass pass = {.low = -(window.below >> shift),
                     .high = window.above >> shift,
                     .most_values = most_column_values,
                     .stride = delta.columns,
                     .scratch = scratch};
  const int split = std::min(split_row, delta.rows);  // at either end, one segment is empty
  for (int column = 0; column < delta.columns; ++column) {
    filter_line(delta.values, column, split, pass);
    filter_line(delta.values, split * delta.columns + column, delta.rows - split, pass);
  }
}

}  // namespace

void common_mode_filter(Image delta, const CommonModeConfig& config, bool high_sensitivity,
                        Samples scratch) {
  const int shift = high_sensitivity ? 1 : 0;
  if (config.mode == rows_then_columns || config.mode == rows_only) {
    filter_rows(delta, config.row_window, shift, scratch);
  }
  if (config.mode == rows_then_columns || config.mode == columns_only) {
    filter_columns(delta, config.column_window, config.split_row, shift, scratch);
  }
}

}  // namespace vexa::touch
