/*
 * Splits a frame into connected regions at a ladder of thresholds, in a single scan over the
 * nodes. Each node takes its labels from neighbours already scanned, and labels that meet are
 * joined in a forest of parents kept for each level. A second step renumbers the joined labels so
 * that the regions of a level count up from 1 without gaps. The buffers must be created before the
 * first run, and each run begins by erasing the labels of the run before it.
 */
#include "ZNR50H/detection/segmentation.h"

#include <utility>

namespace vexa::touch {
namespace {

// Every labelled node is on the lowest level's list.
void clear_levels(SegmentationModule& segmentation) {
  const Level& lowest = segmentation.levels[0];
  for (const Node& node : std::span(lowest.nodes).first(lowest.node_count)) {
    segmentation.labels[segmentation.label_index(node.row, node.column)] = {};
  }
  for (Level& level : segmentation.levels) {
    level.region_count = 0;
    level.node_count = 0;
    level.measured = false;
  }
}

// For low 320 and high 8000 the step is 480, giving 320, 800, 1280 and so on. The reference is an
// eighth of the maximum, 1000, so level 2 is lowered from 1280 to 1000. It still lies above level
// 1, which keeps the thresholds rising.
void build_threshold_levels(SegmentationModule& segmentation, int32_t low, int32_t high) {
  auto& levels = segmentation.levels;
  const int32_t step = (high - low + 8) >> 4;
  for (int level = 0; level < level_count; ++level) levels[level].threshold = low + level * step;

  const int32_t reference = (high + 4) >> 3;
  const auto first = std::find_if(levels.begin(), levels.end(),
                                  [&](const Level& level) { return level.threshold >= reference; });
  segmentation.reference_level =
      first == levels.end() ? 1 : static_cast<int>(first - levels.begin());
  levels[segmentation.reference_level].threshold = reference;
}

// The second loop points each label on the path straight at the root, which keeps later searches
// short: with 5 under 3 and 3 under 1, both end directly under 1.
uint8_t find_root(Level& level, uint8_t label) {
  uint8_t root = label;
  while (level.parents[root] != root) root = level.parents[root];
  while (label != root) label = std::exchange(level.parents[label], root);
  return root;
}

// Either label may be 0, for none. The smaller root becomes the root of both.
uint8_t join_labels(Level& level, uint8_t one, uint8_t other) {
  if (one == 0 || one == other) return other;
  if (other == 0) return one;
  const uint8_t one_root = find_root(level, one);
  const uint8_t other_root = find_root(level, other);
  // Keeping the smaller root means that a parent never exceeds its child, which the renumbering
  // relies on.
  return level.parents[std::max(one_root, other_root)] = std::min(one_root, other_root);
}

// Labels a node at every level that it reaches. False if a level has run out of labels.
bool label_node(SegmentationModule& segmentation, Node node, int32_t signal) {
  auto* const here = &segmentation.labels[segmentation.label_index(node.row, node.column)];
  // Only the left neighbour and the row above have labels from this frame so far; nodes to the
  // right and below join when their turn comes. Neighbours beyond the panel's edge are read
  // without a check and must hold 0.
  const auto* const above = here - segmentation.label_stride();
  for (int index = 0; index < level_count; ++index) {
    Level& level = segmentation.levels[index];
    // Stopping here relies on rising thresholds. It also means that a node labelled at a higher
    // level is on the lowest level's list.
    if (level.threshold > signal) break;
    level.nodes[level.node_count++] = node;

    uint8_t label = join_labels(level, here[-1][index], above[0][index]);
    if (index == segmentation.reference_level) {  // the only level at which corners connect
      label = join_labels(level, label, above[-1][index]);
      label = join_labels(level, label, above[1][index]);
    }
    if (label == 0) {
      // Labels later joined still use up the limit, so a U shape costs two until its arms meet.
      // The node is already listed at this point, so the next run can clear what was written for
      // it.
      if (level.region_count + 1 >= segmentation.region_limit) return false;
      label = static_cast<uint8_t>(++level.region_count);
      level.parents[label] = label;
    }
    here[0][index] = label;
  }
  return true;
}

bool segment_levels(SegmentationModule& segmentation) {
  // Rounds up to the first whole count that reaches level 0: a threshold of 321 gives 21, as 20
  // counts are only 320. It is read from the level because the reference may have replaced the
  // touch threshold there.
  const int32_t lowest_counts = (segmentation.levels[0].threshold + 15) >> 4;
  const int columns = segmentation.columns;
  for (int row = 0; row < segmentation.rows; ++row) {
    const auto line = segmentation.delta.subspan(row * columns, columns);
    for (int column = 0; column < columns; ++column) {
      if (line[column] < lowest_counts) continue;
      const Node node{static_cast<uint16_t>(row * columns + column), static_cast<uint8_t>(row),
                      static_cast<uint8_t>(column)};
      if (!label_node(segmentation, node, line[column] * signal_per_count)) return false;
    }
  }
  return true;
}

// Turns the forest into a table from each label to its region's final one, and returns the number
// of regions. A parent is never larger than its child, so it has been renumbered first.
int resolve_label_roots(Level& level) {
  // Parents 1, 1, 3, 3 for labels 1 to 4 become 1, 1, 2, 2, and 2 is returned. Afterwards the
  // table no longer describes a forest.
  uint8_t roots = 0;
  for (int label = 1; label <= level.region_count; ++label) {
    const uint8_t parent = level.parents[label];
    level.parents[label] = parent == label ? ++roots : level.parents[parent];
  }
  return roots;
}

void compact_labels(SegmentationModule& segmentation, int index) {
  Level& level = segmentation.levels[index];
  const int roots = resolve_label_roots(level);
  // An unchanged count means that no labels were joined, so the table maps each label to itself
  // and the nodes need no rewriting.
  if (std::exchange(level.region_count, roots) == roots) return;
  for (const Node& node : std::span(level.nodes).first(level.node_count)) {
    uint8_t& label = segmentation.labels[segmentation.label_index(node.row, node.column)][index];
    label = level.parents[label];
  }
}

}  // namespace

void create_segmentation(SegmentationModule& segmentation, int columns, int rows) {
  const int nodes = rows * columns;
  segmentation.rows = rows;
  segmentation.columns = columns;
  // A node starts a label only if its left and upper neighbours have none, so such nodes never lie
  // side by side; 3 x 3 nodes can hold at most 5.
  segmentation.region_limit = std::min((nodes + 1) / 2, max_region_limit);
  segmentation.labels.assign((rows + 1) * segmentation.label_stride(), {});
  for (Level& level : segmentation.levels) {
    level.nodes.resize(nodes);
    level.regions.resize(segmentation.region_limit);
  }
}

bool run_segmentation(SegmentationModule& segmentation, std::span<const int16_t> delta,
                      int32_t touch_threshold, int32_t maximum) {
  clear_levels(segmentation);
  // The samples are not copied. They must stay valid while regions are measured, not just during
  // this call.
  segmentation.delta = delta;
  build_threshold_levels(segmentation, touch_threshold, maximum);
  // On failure the labels remain provisional and joined regions are not merged, so the levels are
  // not ready for use.
  if (!segment_levels(segmentation)) return false;
  for (int level = 0; level < level_count; ++level) compact_labels(segmentation, level);
  return true;
}

}  // namespace vexa::touch
