/*
 * Weighs the signal of a region around its peak into a centroid, turns that into x16 output units,
 * mirrors and corrects it, and exchanges the axes last. create_coordinate_mapper fills the axis
 * maps, reset_coordinate_mapper the corrections and set_frame_maximum the weight shift. All three
 * have to run before compute_touch_position, which only reads the mapper.
 */
#include "ZNR50H/tracking/coordinate_mapper.h"

#include <cmath>

#include "ZNR50H/detection/regions.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int window_radius = 10;  // nodes around the peak
constexpr int min_pulled_nodes = 5;
constexpr int32_t max_node_weight = 128;

// Borrows the position table from the panel, so it must not outlive the panel; map_axis copies
// what it needs.
struct AxisGeometry {
  int32_t extent;
  float unit_um;
  float pitch_um;
  float first_line_um;
  bool mirror;
  const std::array<float, max_table_lines>& positions_um;
};

int32_t limit16(int64_t value) { return limit_coordinate(value, 16 * max_coordinate); }

// With a pitch of 4000 um and a unit of 10 um, the scale is 6400, which is 400 output units per
// node in x16.
AxisMap map_axis(const AxisGeometry& axis) {
  AxisMap map{.scale = truncate32(axis.pitch_um * 16 / axis.unit_um),
              .offset = axis.first_line_um / axis.pitch_um,
              .limit = int64_t{axis.extent} * 16,
              .mirror = axis.mirror};
  for (int line = 0; line < max_table_lines; ++line) {
    map.lines[line] = truncate32(std::round(2 * axis.positions_um[line] / axis.unit_um));
  }
  return map;
}

struct AxisSums {
  int64_t weighted = 0;  // line numbers, or table entries, times the signal
  int64_t lines = 0;
};

struct WindowSums {
  int64_t signal = 0;
  int nodes = 0;
  AxisSums x;
  AxisSums y;
};

WindowSums sum_window(const CoordinateMapper& mapper, const SegmentationModule& segmentation,
                      int level, int region) {
  const RegionStats& stats = segmentation.levels[level].regions[region];
  const NodeBox window =
      stats.box.around(stats.peak_node.row, stats.peak_node.column, window_radius);
  WindowSums sums;
  for_each_node(segmentation, level, region, window, [&](int row, int column, int32_t signal) {
    // Negative nodes would drag the centroid away and could bring the sum of weights to zero.
    if (signal <= 0) return;
    // A weak signal can be shifted down to a weight of 0. Its node still counts in nodes and in
    // the plain sums of lines.
    const int64_t weight = signal >> mapper.magnitude_class;
    sums.signal += weight;
    ++sums.nodes;
    sums.x.weighted += weight * (mapper.use_line_tables ? mapper.x.lines[column] : column);
    sums.y.weighted += weight * (mapper.use_line_tables ? mapper.y.lines[row] : row);
    sums.x.lines += column;
    sums.y.lines += row;
  });
  return sums;
}

// Needs a signal other than zero. Table entries are half units, so the rounded mean times 8 is
// x16. Without tables, weights of 30 on column 2 and 10 on column 3 give 2.25 nodes; an offset of
// 0.5 and a scale of 6400 make that 17600, or 1100 units.
int64_t centroid(const AxisMap& axis, bool use_line_tables, int64_t weighted, int64_t signal) {
  if (use_line_tables) return (weighted + signal / 2) / signal * 8;
  const float nodes = static_cast<float>(weighted) / static_cast<float>(signal) + axis.offset;
  return truncate32(nodes * static_cast<float>(axis.scale));
}

int32_t mirrored(const AxisMap& axis, int64_t position) {
  // The 16 is one output unit, so that position 0 lands on the last unit and not on the extent:
  // for an extent of 1080, 17280 - 0 - 16 is 1079 units.
  return limit16(axis.mirror ? axis.limit - position - 16 : position);
}

// A weak peak's flat skirt holds its centroid near the plain centre of its nodes.
int64_t pull_from_centre(const AxisMap& axis, int32_t position, int64_t lines, int nodes,
                         float pull) {
  // Half a node leads from the start of a node to its middle. The centre is mirrored because the
  // position already is.
  const int32_t centre = mirrored(axis, lines * axis.scale / nodes + axis.scale / 2);
  // Moves the position away from the centre: at 1000, with the centre at 1100 and a pull of 0.5,
  // it becomes 950.
  return int64_t{position} - truncate32(static_cast<float>(centre - position) * pull);
}

int32_t edge_shift(const EdgeCurve& curve, int64_t depth16) {
  const auto depth = static_cast<float>(depth16);
  // The depth is x16, so dividing the quadratic term by 16 keeps the result x16. For a quadratic
  // of 0.125, a linear of 0.5 and a depth of 64 (4 units), the shift is 64, again 4 units.
  return truncate32((curve.quadratic / 16 * depth + curve.linear) * depth);
}

// Part of a finger at the edge is off the sensor, which draws its centroid inward.
int64_t correct_edges(const AxisMap& axis, int64_t position) {
  // Positive shifts go outward at both ends. The depth is zero at the border of a zone, so
  // positions pass into it without a step.
  const int64_t low = axis.edges.depth;
  const int64_t high = axis.limit - axis.edges.depth;
  if (position <= low) return position - edge_shift(axis.edges.low, low - position);
  if (position >= high) return position + edge_shift(axis.edges.high, position - high);
  return position;
}

Position map_to_screen(const CoordinateMapper& mapper, const WindowSums& sums, TouchKind kind) {
  const auto map = [&](const AxisMap& axis, const AxisSums& along) {
    const int32_t position =
        mirrored(axis, centroid(axis, mapper.use_line_tables, along.weighted, sums.signal));
    if (kind == TouchKind::region) return limit16(correct_edges(axis, position));
    // Too few nodes give no useful plain centre, so the centroid stays as it is.
    if (sums.nodes < min_pulled_nodes) return position;
    return limit16(
        pull_from_centre(axis, position, along.lines, sums.nodes, mapper.weak_peak_pull));
  };
  const int32_t x = map(mapper.x, sums.x);
  const int32_t y = map(mapper.y, sums.y);
  // The exchange comes last because both axis maps are in panel axes.
  return mapper.exchange_axes ? Position{y, x} : Position{x, y};
}

}  // namespace

bool create_coordinate_mapper(CoordinateMapper& mapper, const PanelGeometry& panel) {
  if (panel.use_line_tables && std::max(panel.rows, panel.columns) > max_table_lines) return false;
  // Replaces the whole axis maps, edge zones included, so reset_coordinate_mapper has to follow.
  mapper.x = map_axis({panel.x_extent, panel.x_unit_um, panel.column_pitch_um,
                       panel.first_column_um, panel.mirror_x, panel.column_positions_um});
  mapper.y = map_axis({panel.y_extent, panel.y_unit_um, panel.row_pitch_um, panel.first_row_um,
                       panel.mirror_y, panel.row_positions_um});
  mapper.use_line_tables = panel.use_line_tables;
  mapper.exchange_axes = panel.exchange_axes;
  return true;
}

void reset_coordinate_mapper(CoordinateMapper& mapper, const PanelGeometry& panel,
                             const MapperConfig& config) {
  const auto half_a_finger = [&](float unit_um) {
    // A finger of 8000 um with a unit of 10 um gives 12800, and half of that is 6400, or 400
    // units.
    return truncate32(static_cast<float>(config.finger_width_um) * 16 / unit_um) / 2;
  };
  mapper.x.edges = {half_a_finger(panel.x_unit_um), config.x_low, config.x_high};
  mapper.y.edges = {half_a_finger(panel.y_unit_um), config.y_low, config.y_high};
  // The depths are not swapped, since each was computed from the unit of its own panel axis.
  if (panel.exchange_axes) {  // the curves are named after the axes of the report
    std::swap(mapper.x.edges.low, mapper.y.edges.low);
    std::swap(mapper.x.edges.high, mapper.y.edges.high);
  }
  mapper.weak_peak_pull = config.weak_peak_pull;
}

void set_frame_maximum(CoordinateMapper& mapper, int32_t maximum) {
  // Starts from zero so that the shift can also fall from one frame to the next. A maximum of 1000
  // needs a shift of 3, which leaves 125.
  mapper.magnitude_class = 0;
  while (maximum >> mapper.magnitude_class > max_node_weight) ++mapper.magnitude_class;
}

std::optional<TrackedTouch> compute_touch_position(const CoordinateMapper& mapper,
                                                   const SegmentationModule& segmentation,
                                                   int level, int region, TouchKind kind) {
  const WindowSums sums = sum_window(mapper, segmentation, level, region);
  // Also keeps the centroid from dividing by zero.
  if (sums.signal == 0) return std::nullopt;
  const RegionStats& stats = segmentation.levels[level].regions[region];
  return TrackedTouch{.kind = kind,
                      .position16 = map_to_screen(mapper, sums, kind),
                      .level = level,
                      .region = region,
                      .peak = stats.peak >> 4,
                      .peak_sum = peak_plus_neighbours(segmentation, level, region),
                      .reference_nodes = stats.reference_nodes,
                      .reference_mass = stats.reference_mass};
}

}  // namespace vexa::touch
