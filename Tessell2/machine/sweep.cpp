#include "Tessell2/machine/sweep.h"

#include "common/fixed_point.h"
#include "common/wire.h"

namespace vexa::engine {
namespace {

// The pixels of panel line k are `count` samples, `stride` apart, from start + k x `pitch` on.
struct LineShape {
  int start;
  int pitch;
  int count;
  int stride;
};

LineShape shape_of(Lines lines, const FrameLayout& layout) {
  const int cols = layout.cols;
  const int split_rows = has_split_part(layout) ? layout.split_count : 0;
  const int main_rows = layout.rows - split_rows;
  switch (lines) {
    case Lines::rows: return {0, cols, cols, 1};
    case Lines::columns: return {0, 1, layout.rows, cols};
    case Lines::main_columns: return {0, 1, main_rows, cols};
    default: return {main_rows * cols, 1, split_rows, cols};
  }
}

// A negative sum loses its fraction before it is compared; a positive one keeps it.
TuningSum magnitude(TuningSum sum) {
  const int32_t whole = truncate32(sum);
  return whole < 0 ? static_cast<TuningSum>(-whole) : sum;
}

TuningSum cost_of(TuningSum sum, Goal goal) {
  switch (goal) {
    case Goal::nearest_zero: return magnitude(sum);
    case Goal::lowest: return sum;
    default: return -sum;
  }
}

}  // namespace

TuningSum group_mean(const SweepRule& rule, size_t group, const FrameLayout& layout,
                     const ChipConfiguration& config, const Frame& frame) {
  const Bytes map = rule.lines == Lines::rows ? Bytes(config.row_array) : Bytes(config.col_array);
  const LineShape shape = shape_of(rule.lines, layout);
  int32_t total = 0;
  int32_t count = 0;
  for (int channel = rule.group_bounds[group]; channel < rule.group_bounds[group + 1]; ++channel) {
    if (map[channel] == unused_channel) continue;
    const int first = shape.start + map[channel] * shape.pitch;
    for (int i = 0; i < shape.count; ++i) total += frame[first + i * shape.stride];
    count += shape.count;
  }
  return count == 0 ? 0 : static_cast<TuningSum>(total) / static_cast<TuningSum>(count);
}

void update_choices(const SweepRule& rule, SweepProgress& progress) {
  const bool is_first = progress.setting == rule.range.first;
  for (size_t group = 0; group < rule.group_count(); ++group) {
    const TuningSum cost = cost_of(progress.sums[group], rule.goal);
    if (is_first || cost < static_cast<TuningSum>(progress.costs[group])) {
      progress.choices[group] = low16(progress.setting);
      progress.costs[group] = truncate32(cost);
    }
  }
}

}  // namespace vexa::engine
