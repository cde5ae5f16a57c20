// Node images, and the arithmetic on their values. Sums and differences wrap at 16 bits. The loops
// are kept plain so that the compiler runs them eight values at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace vexa::touch {

using Samples = std::span<int16_t>;
using ConstSamples = std::span<const int16_t>;

// A view of values that lie row by row.
template <typename T>
struct Grid {
  std::span<T> values;
  int rows = 0;
  int columns = 0;

  T& at(int row, int column) const { return values[row * columns + column]; }
  std::span<T> row(int index) const { return values.subspan(index * columns, columns); }
  bool on_border(int row, int column) const {
    return row == 0 || column == 0 || row == rows - 1 || column == columns - 1;
  }
  operator Grid<const T>() const { return {values, rows, columns}; }
};
using Image = Grid<int16_t>;
using ConstImage = Grid<const int16_t>;

// Calls visit(row, column) for a node and for every node of the grid within `reach` rows and
// columns of it.
template <typename T, typename Visit>
void for_each_near(const Grid<T>& grid, int row, int column, int reach, Visit visit) {
  const int last_row = std::min(row + reach, grid.rows - 1);
  const int last_column = std::min(column + reach, grid.columns - 1);
  for (int r = std::max(row - reach, 0); r <= last_row; ++r) {
    for (int c = std::max(column - reach, 0); c <= last_column; ++c) visit(r, c);
  }
}

// Likewise, without the node itself.
template <typename T, typename Visit>
void for_each_neighbour(const Grid<T>& grid, int row, int column, int reach, Visit visit) {
  for_each_near(grid, row, column, reach, [&](int r, int c) {
    if (r != row || c != column) visit(r, c);
  });
}

struct Extremes {
  int largest = 0;
  int smallest = 0;

  int magnitude() const { return std::max(largest, -smallest); }
};

Extremes find_extremes(ConstSamples values);
int count_above(ConstSamples values, int level);
int count_below(ConstSamples values, int level);

// Of an even count, the lower of the two middle values. Reorders `values`, which is not empty.
int16_t lower_median(Samples values);

// `result` says how many values there are, and may be the same span as `from`.
void subtract(Samples result, ConstSamples from, ConstSamples values);
void store_doubled(Samples result, ConstSamples from);

void subtract_level(Samples values, int level);

// value / 2^shift, rounded toward zero.
constexpr int16_t divide_by_power_of_two(int16_t value, int shift) {
  const int bits = std::min(shift, 16);
  return static_cast<int16_t>((value + (value < 0 ? (1 << bits) - 1 : 0)) >> bits);
}

}  // namespace vexa::touch
