/*
 * Splits the delta into blocks and looks for one in which nearly all nodes are off in the same
 * direction. A cheap test of the whole panel comes first, and only frames that pass it are judged
 * block by block. Blocks with activity are marked and sit out for some frames, so a touch and its
 * aftermath do not pass for drift. A trend must then last over frames before it is reported, with
 * rising and falling counted separately.
 */
#include "ZNR50H/conditioning/drift.h"

#include "ZNR50H/conditioning/partition.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

// A rising block outranks a falling one.
enum class Trend { steady, falling, rising };

struct BlockCounts {
  int nodes = 0;
  int above_peak = 0;
  int above_activity = 0;
  int below_activity = 0;
  int above_drift = 0;
  int below_drift = 0;

  void add(ConstSamples values, const DriftConfig& config) {
    nodes += static_cast<int>(values.size());
    for (const int value : values) {
      above_peak += value > config.peak_limit;
      above_activity += value > config.activity_level;
      below_activity += value < -config.activity_level;
      above_drift += value > config.drift_level;
      below_drift += value < -config.drift_level;
    }
  }
};

bool may_be_drifting(ConstSamples delta, const DriftConfig& config) {
  const int level = config.drift_level;
  const Extremes extremes = find_extremes(delta);
  const bool reaches_up = extremes.largest >= level;
  const bool reaches_down = extremes.smallest <= -level;
  // Both directions reached means yes, neither means no. With only one, enough nodes must lie
  // strictly beyond the level: at a level of 50, a largest value of exactly 50 gets here but
  // counts no node.
  if (reaches_up == reaches_down) return reaches_up;
  const int nodes = reaches_up ? count_above(delta, level) : count_below(delta, -level);
  return nodes >= config.minimum_nodes;
}

Trend judge_block(const BlockCounts& block, int panel_nodes, const DriftConfig& config,
                  uint8_t& mark) {
  if (block.above_peak > 0 ||
      std::max(block.above_activity, block.below_activity) > panel_nodes / 32) {
    mark = low8(config.mark_frames);
    return Trend::steady;
  }
  if (mark != 0) return Trend::steady;
  // A block of 64 nodes gives 56, so at least 57 must have drifted.
  const int nearly_all = block.nodes - block.nodes / 8;
  if (block.above_drift > nearly_all) return Trend::rising;
  return block.below_drift > nearly_all ? Trend::falling : Trend::steady;
}

Trend judge_blocks(Drift& drift, const DriftConfig& config, ConstImage delta) {
  const Partition rows = partition_length(delta.rows);
  const Partition columns = partition_length(delta.columns);
  Trend trend = Trend::steady;
  auto mark = drift.marks.begin();
  for (int r = 0; r < std::min(rows.count, Drift::max_row_blocks); ++r) {
    for (int c = 0; c < std::min(columns.count, Drift::max_column_blocks); ++c) {
      const int left = columns.begin(c);
      const int width = columns.end(c) - left;
      BlockCounts block;
      for (int row = rows.begin(r); row < rows.end(r); ++row) {
        block.add(delta.row(row).subspan(left, width), config);
      }
      // Each block is judged even once a rising one is found, because judging also renews its
      // mark.
      trend = std::max(trend, judge_block(block, delta.rows * delta.columns, config, *mark++));
    }
  }
  return trend;
}

// Counts up while a trend lasts and down otherwise. True, and cleared, on reaching the limit.
bool confirm(int& frames, bool seen, int limit) {
  if (!seen) {
    frames = std::max(frames - 1, 0);
    return false;
  }
  // With a limit of 3, the run seen, seen, not seen, seen, seen counts 1, 2, 1, 2, 3 and confirms
  // on the last.
  if (++frames < limit) return false;
  frames = 0;
  return true;
}

}  // namespace

bool detect_baseline_drift(Drift& drift, const DriftConfig& config, ConstImage delta) {
  if (!may_be_drifting(delta.values, config)) {
    drift.rising_frames = 0;
    drift.falling_frames = 0;
    return false;
  }
  // Aged before judging, so a mark of 3 leaves out the active frame and the next two judged ones.
  // Marks at 0 stay there instead of wrapping to 255.
  for (uint8_t& mark : drift.marks) mark -= mark != 0;

  const Trend trend = judge_blocks(drift, config, delta);
  const bool risen = confirm(drift.rising_frames, trend == Trend::rising, config.confirm_frames);
  // Kept apart from the call above, as joining them with || would skip this count whenever the
  // first confirms.
  const bool fallen = confirm(drift.falling_frames, trend == Trend::falling, config.confirm_frames);
  return risen || fallen;
}

}  // namespace vexa::touch
