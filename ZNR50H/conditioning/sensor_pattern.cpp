/*
 * Gives each electrode pattern a row of functions that clean up its deltas and spot a bad
 * baseline; pattern_hooks hands out the row. The delta checks of patterns 1 to 3 share one path:
 * survey finds the smallest delta, the pattern decides whether the frame is suspect, dip_persists
 * counts such frames, and fire_if clears the count once the verdict is true. The BorderDip must
 * therefore be carried from frame to frame.
 */
#include "ZNR50H/conditioning/sensor_pattern.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

void hook_nothing(Image) {}
bool hook_zero(BorderDip&, const DeltaCheckInput&) { return false; }
bool hook_one(bool) { return true; }
bool flag_check_pattern1(bool dip) { return dip; }

bool has_inner_dip(ConstImage delta, int level) {
  // The column test keeps the length `columns - 2` from going below zero. A grid without inner
  // nodes has no inner dip.
  for (int row = 1; row < delta.rows - 1 && delta.columns > 2; ++row) {
    if (count_below(delta.row(row).subspan(1, delta.columns - 2), level) > 0) return true;
  }
  return false;
}

// Fires when the baseline is rougher than the panel in some blocks, and clearly smoother in none.
bool noise_check_pattern0(ConstImage delta, const Recovery& recovery,
                          const BlockCheckConfig& config) {
  if (!has_inner_dip(delta, config.dip_level)) return false;
  bool large_rise = false;
  int small_rises = 0;
  for (size_t block = 0; block < recovery.noise_metric.blocks.size(); ++block) {
    const int rise = recovery.recovery_metric.blocks[block] - recovery.noise_metric.blocks[block];
    if (-rise > config.fall) return false;
    large_rise |= rise >= config.large_rise;
    small_rises += rise >= config.small_rise;
  }
  // One large rise is enough, but small ones must show in at least two blocks.
  return large_rise || small_rises > 1;
}

struct Survey : Extremes {
  int node;  // the first with the smallest value
  bool on_border;
};

Survey survey(ConstImage delta) {
  const Extremes extremes = find_extremes(delta.values);
  const ConstSamples values = delta.values;
  // The smallest value comes from these same nodes, so the search finds it. With 18 columns, node
  // 40 is row 2, column 4.
  const int node =
      static_cast<int>(std::find(values.begin(), values.end(), extremes.smallest) - values.begin());
  return {extremes, node, delta.on_border(node / delta.columns, node % delta.columns)};
}

// Counts the frame if it is suspect and its dip has not moved. True once there have been enough.
bool dip_persists(BorderDip& dip, int node, bool suspect, const RecoveryConfig& config) {
  const bool counts = suspect && (dip.node == node || dip.node < 0);
  // The node is stored even when the frame does not count, so that the next frame is compared with
  // this one. A dip that moves falls back to 0, and the next suspect frame in the same place makes
  // 1.
  dip = {node, counts ? std::min<int>(dip.frames + 1, UINT16_MAX) : 0};
  return counts && dip.frames >= config.border_dip_frames;
}

// After a true verdict, the next one needs a full run of frames again.
bool fire_if(bool verdict, BorderDip& dip) {
  if (verdict) dip = {};
  return verdict;
}

bool noise_check_pattern1(BorderDip& dip, const DeltaCheckInput& input) {
  const Survey delta = survey(input.delta);
  const int columns = input.delta.columns;
  const int level = input.config.baseline.activity_level;
  const bool suspect =
      delta.largest < level && delta.smallest < -level &&
      (delta.on_border || is_pattern1_notch(delta.node / columns, delta.node % columns, columns));
  return fire_if(dip_persists(dip, delta.node, suspect, input.config.recovery), dip);
}

bool is_quiet_with_border_dip(const Survey& delta, const DeltaCheckInput& input) {
  const bool only_dips =
      delta.largest < input.limits.high_limit && delta.smallest < input.limits.low_limit;
  const bool faint = delta.magnitude() <= input.config.processor.detection.peak_threshold;
  return (only_dips || faint) && !input.moisture && delta.on_border;
}

bool noise_check_pattern2(BorderDip& dip, const DeltaCheckInput& input) {
  const Survey delta = survey(input.delta);
  const bool suspect = is_quiet_with_border_dip(delta, input) && !input.touch_present;
  return fire_if(dip_persists(dip, delta.node, suspect, input.config.recovery), dip);
}

bool noise_check_pattern3(BorderDip& dip, const DeltaCheckInput& input) {
  const RecoveryConfig& config = input.config.recovery;
  const Survey delta = survey(input.delta);
  const bool suspect =
      is_quiet_with_border_dip(delta, input) && delta.smallest >= input.config.baseline.dip_level;
  const bool persists = dip_persists(dip, delta.node, suspect, config);
  // While the baseline is this young, the place is forgotten but the count is kept, so a dip may
  // move without starting over. It comes after dip_persists, which stores the node.
  if (input.baseline_age <= 2) dip.node = -1;
  // If only the metrics disagree, the count survives, and the check can fire on the next suspect
  // frame where they agree.
  return fire_if(persists && metrics_agree(input.recovery, config), dip);
}

// Pattern 1 has no electrode in the middle of its first two rows.
void interpolate_center_column(Image delta) {
  if (delta.columns < 3) return;
  const int center = delta.columns / 2;
  for (int row = 0; row < std::min(delta.rows, 2); ++row) {
    // The added 1 rounds a positive half up: 10 and 13 give 12.
    delta.at(row, center) = wrap16((delta.at(row, center - 1) + delta.at(row, center + 1) + 1) / 2);
  }
}

int count_in_outer_columns(ConstImage delta, Band band) {
  int count = 0;
  for (int row = 0; row < delta.rows; ++row) {
    count += band.holds(delta.row(row).front()) + band.holds(delta.row(row).back());
  }
  return count;
}

// A node beside one above `touch_level` is the flank of a touch, and stays.
void lower_column(Image delta, int column, int touch_level) {
  constexpr Band lowered_band = {10, 150};
  constexpr int lowering = 30;
  const auto touched = [&](int row) {
    return row >= 0 && row < delta.rows && delta.at(row, column) > touch_level;
  };
  for (int row = 0; row < delta.rows; ++row) {
    int16_t& value = delta.at(row, column);
    // A value of 25 becomes -5, while 10 and 150 lie outside the band and stay.
    if (lowered_band.holds(value) && !touched(row - 1) && !touched(row + 1)) value -= lowering;
  }
}

// Pattern 1 picks up noise along its outer columns.
void profile_noise_pattern1(Image delta) {
  constexpr int most_noisy_nodes = 12;
  constexpr Band raised_band = {10, 100};
  constexpr Band sunk_band = {-100, -10};
  constexpr int first_column_touch_level = 100;
  constexpr int last_column_touch_level = 150;
  // Thirteen nodes in either band are enough to go on. lower_column then changes positive values
  // only.
  if (count_in_outer_columns(delta, raised_band) <= most_noisy_nodes &&
      count_in_outer_columns(delta, sunk_band) <= most_noisy_nodes) {
    return;
  }
  lower_column(delta, 0, first_column_touch_level);
  lower_column(delta, delta.columns - 1, last_column_touch_level);
}

// The row index is the number of the sensor pattern, and the entries follow the member order of
// PatternHooks.
constexpr PatternHooks hooks[sensor_pattern_count] = {
    {noise_metric_pattern0, noise_check_pattern0, hook_zero, hook_nothing, hook_nothing, hook_one},
    {noise_metric_pattern1, noise_check_pattern0, noise_check_pattern1, interpolate_center_column,
     profile_noise_pattern1, flag_check_pattern1},
    {noise_metric_pattern2, noise_check_pattern0, noise_check_pattern2, hook_nothing, hook_nothing,
     hook_one},
    {noise_metric_pattern3, noise_check_pattern0, noise_check_pattern3, hook_nothing, hook_nothing,
     hook_one},
};

}  // namespace

// Expects 0 to 3, as the number indexes the table directly. The table is static, so the reference
// stays valid.
const PatternHooks& pattern_hooks(int sensor_pattern) { return hooks[sensor_pattern]; }

}  // namespace vexa::touch
