// The frame cut at sixteen levels, with the connected regions of each.
//
// Signal values are in 1/16 count, unless they are called counts or a mass.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vexa::touch {

inline constexpr int32_t signal_per_count = 16;

inline constexpr int level_count = 16;
inline constexpr int top_level = level_count - 1;
inline constexpr int max_panel_lines = 255;
inline constexpr int max_region_limit = 256;  // labels are bytes
inline constexpr int no_region = -1;
inline constexpr int max_panel_nodes = 32768;  // a mass stays within 32 bits

// Far beyond any delta, yet small enough for sums and multiples to stay within 32 bits.
inline constexpr int32_t unreachable_signal = 1 << 24;

constexpr int32_t to_signal(int32_t counts) {
  constexpr int32_t limit = unreachable_signal / signal_per_count;
  return std::clamp(counts, -limit, limit) * signal_per_count;
}

struct Node {
  uint16_t index;  // row * columns + column
  uint8_t row;
  uint8_t column;
};

// Inclusive on all sides.
struct NodeBox {
  int first_row;
  int last_row;
  int first_column;
  int last_column;

  int height() const { return last_row - first_row + 1; }
  int width() const { return last_column - first_column + 1; }

  // The part that lies within `radius` rows and columns of a node.
  NodeBox around(int row, int column, int radius) const {
    return {std::max(first_row, row - radius), std::min(last_row, row + radius),
            std::max(first_column, column - radius), std::min(last_column, column + radius)};
  }
};

struct RegionStats {
  int32_t node_count;
  int32_t mass;  // the sum of its counts
  int32_t peak;
  Node peak_node;
  NodeBox box;
  // Its share of the reference level, which changes less from level to level than its own size.
  int32_t reference_nodes;
  int32_t reference_mass;
};

struct Level {
  int32_t threshold = 0;
  int region_count = 0;
  std::vector<Node> nodes;  // the first node_count are in use, in raster order
  int node_count = 0;
  std::array<uint8_t, max_region_limit> parents{};  // the union-find forest of its labels
  std::vector<RegionStats> regions;                 // region r has the label r + 1
  bool measured = false;
};

struct SegmentationModule {
  int rows = 0;
  int columns = 0;
  int region_limit = 0;  // labels stay below it
  std::span<const int16_t> delta;
  std::array<Level, level_count> levels;
  int reference_level = 0;  // cut at an eighth of the frame's peak
  // Each node's label at each level, 0 where it does not reach the level. A border of unlabelled
  // nodes lies above, left and right of the panel.
  std::vector<std::array<uint8_t, level_count>> labels;

  NodeBox panel() const { return {0, rows - 1, 0, columns - 1}; }
  int32_t signal(int row, int column) const {
    return delta[row * columns + column] * signal_per_count;
  }
  int label_stride() const { return columns + 2; }
  int label_index(int row, int column) const { return (row + 1) * label_stride() + column + 1; }
  // Or no_region.
  int region_at(int level, int row, int column) const {
    return labels[label_index(row, column)][level] - 1;
  }
};

void create_segmentation(SegmentationModule& segmentation, int columns, int rows);

// Cuts `delta` between the touch threshold and its maximum, which must be higher. False if a level
// has more regions than it has labels.
bool run_segmentation(SegmentationModule& segmentation, std::span<const int16_t> delta,
                      int32_t touch_threshold, int32_t maximum);

}  // namespace vexa::touch
