// The arithmetic of sensor tuning. A sweep takes one chip setting through its range, averages the
// frames of each value over groups of channels, and keeps the best value of each group.
#pragma once

#include "Tessell2/chip/frame_layout.h"
#include "Tessell2/config/settings.h"

namespace vexa::engine {

// What a channel brings to its group.
enum class Lines {
  rows,  // a drive channel's; the others are a sense channel's
  columns,
  main_columns,
  split_columns,
};

enum class Goal { nearest_zero, lowest, highest };

struct SweepRange {
  int16_t first;
  int16_t last;
};

struct SweepRule {
  SweepRange range;
  Lines lines;
  // The first channel of each group, then the end of the last one.
  std::span<const uint8_t> group_bounds;
  Goal goal;

  size_t group_count() const { return group_bounds.size() - 1; }
};

// No sweep has more groups than there are sense channels.
template <typename T>
using PerGroup = std::array<T, max_cols>;

// Of means of 16-bit samples, each divided by their number: it stays within 16 bits.
using TuningSum = variant::TuningSum;

struct SweepProgress {
  int16_t setting = 0;
  uint16_t frames_taken = 0;  // at this setting
  PerGroup<TuningSum> sums{};

  // The best setting so far, and its distance from the goal, truncated.
  PerGroup<uint16_t> choices{};
  PerGroup<int32_t> costs{};
};

inline bool has_split_part(const FrameLayout& layout) {
  return layout.split_count != 0 && layout.split_route_enabled;
}

// The mean of a decoded frame over one group; 0 if none of its channels is in use.
TuningSum group_mean(const SweepRule& rule, size_t group, const FrameLayout& layout,
                     const ChipConfiguration& config, const Frame& frame);

// Makes the current setting the choice of every group whose sum beats the best so far.
void update_choices(const SweepRule& rule, SweepProgress& progress);

}  // namespace vexa::engine
