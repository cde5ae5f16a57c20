/*
 * Measures the connected regions that segmentation found at each level and ties the regions of
 * different levels together. A level is measured on first request by walking its node list, and
 * the result stays in the level until the next segmentation clears the flag. Linking and level
 * selection go through that step themselves, while the measures further down read the stored
 * statistics from a const module and cannot trigger it. Node counts and masses of the reference
 * level reach the other levels through peak nodes, since a peak's position can be looked up at
 * another level.
 */
#include "ZNR50H/detection/regions.h"

#include <cstdlib>

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int max_linked_regions = 35;  // later regions of a level are linked to none
constexpr int32_t weak_node_signal = to_signal(10);

constexpr RegionStats empty_region{.peak = -unreachable_signal,
                                   .box = {max_panel_lines, 0, max_panel_lines, 0}};

void add_node(RegionStats& region, Node node, int32_t counts) {
  ++region.node_count;
  region.mass += counts;
  // The strict comparison keeps the first of equal peaks in scan order, so the peak node does not
  // depend on later ties.
  if (counts * signal_per_count > region.peak) {
    region.peak = counts * signal_per_count;
    region.peak_node = node;
  }
  // Nodes are listed row by row, so the current row is already the largest; columns start again
  // with each row and need the maximum.
  region.box = {std::min<int>(region.box.first_row, node.row), node.row,
                std::min<int>(region.box.first_column, node.column),
                std::max<int>(region.box.last_column, node.column)};
}

// Rounds to the nearest whole number: 10 shared as 3 parts of 8 gives (30 + 4) / 8 = 4. Shares are
// rounded separately, so their sum can miss the whole: three equal parts of 10 get 3 each.
int32_t rounded_share(int32_t whole, int32_t part, int64_t all_parts) {
  if (all_parts <= 0) return 0;
  return saturate32((int64_t{whole} * part + all_parts / 2) / all_parts);
}

// The first pass finds the totals that the second divides by. Nodes are split by node count and
// mass by mass: 12 reference nodes over children of 2 and 4 nodes become 4 and 8.
void divide_among(const RegionStats& reference, const RegionLinks& children,
                  std::span<RegionStats> regions) {
  int64_t nodes = 0;
  int64_t mass = 0;
  for (const int child : children) {
    nodes += regions[child].node_count;
    mass += regions[child].mass;
  }
  for (const int child : children) {
    RegionStats& region = regions[child];
    region.reference_nodes = rounded_share(reference.node_count, region.node_count, nodes);
    region.reference_mass = rounded_share(reference.mass, region.mass, mass);
  }
}

}  // namespace

std::span<RegionStats> region_statistics(SegmentationModule& segmentation, int index) {
  Level& level = segmentation.levels[index];
  const auto regions = std::span(level.regions).first(level.region_count);
  if (level.measured) return regions;
  level.measured = true;
  std::fill(regions.begin(), regions.end(), empty_region);
  for (const Node& node : std::span(level.nodes).first(level.node_count)) {
    add_node(regions[segmentation.region_at(index, node.row, node.column)], node,
             segmentation.delta[node.index]);
  }
  return regions;
}

RegionLinks link_regions_across_levels(SegmentationModule& segmentation, int reference_region,
                                       int level) {
  const int reference_level = segmentation.reference_level;
  RegionLinks links;
  // With no links, such a region's nodes and mass are passed on to no region of another level.
  if (reference_region >= max_linked_regions) return links;

  if (level <= reference_level) {
    const Node peak = region_statistics(segmentation, reference_level)[reference_region].peak_node;
    // Only the regions that it links from need be among the first of their level.
    links.push(low8(segmentation.region_at(level, peak.row, peak.column)));
    return links;
  }
  const auto regions = region_statistics(segmentation, level);
  const int linked = std::min(segmentation.levels[level].region_count, max_linked_regions);
  for (int child = 0; child < linked; ++child) {
    const Node peak = regions[child].peak_node;
    if (segmentation.region_at(reference_level, peak.row, peak.column) == reference_region) {
      links.push(low8(child));
    }
  }
  return links;
}

void select_region_level(SegmentationModule& segmentation, int level) {
  const int reference_level = segmentation.reference_level;
  const auto regions = region_statistics(segmentation, level);
  for (RegionStats& region : regions) {
    // Starting from 0 matters below the reference level, where node counts are added up: selecting
    // a level twice would otherwise double them. Regions without a link keep the 0.
    region.reference_nodes = level == reference_level ? region.node_count : 0;
    region.reference_mass = level == reference_level ? region.mass : 0;
  }
  if (level == reference_level) return;

  const auto references = region_statistics(segmentation, reference_level);
  for (int index = 0; index < std::ssize(references); ++index) {
    const RegionLinks links = link_regions_across_levels(segmentation, index, level);
    if (level > reference_level) {
      divide_among(references[index], links, regions);
    } else if (!links.empty()) {
      // Where several reference regions join, the nodes add up and the last one's mass stands.
      regions[links[0]].reference_nodes += references[index].node_count;
      regions[links[0]].reference_mass = references[index].mass;
    }
  }
}

int32_t peak_plus_neighbours(const SegmentationModule& segmentation, int level, int region) {
  const RegionStats& stats = segmentation.levels[level].regions[region];
  const Node peak = stats.peak_node;
  int32_t largest = 0;
  int32_t second = 0;
  for_each_node(segmentation, level, region, stats.box, [&](int row, int column, int32_t signal) {
    // Whole neighbouring rows and columns count, not just adjacent nodes. With the peak at (5, 5),
    // nodes (5, 6) and (6, 9) pass, but (5, 7) and the peak itself do not.
    if (std::abs(row - peak.row) != 1 && std::abs(column - peak.column) != 1) return;
    // The runner-up must be updated before the largest is overwritten. With 50 and 20 held, a
    // signal of 60 first moves 50 into second place.
    second = std::max(second, std::min(largest, signal));
    largest = std::max(largest, signal);
  });
  return (stats.peak + largest + second) >> 4;
}

RegionMoments region_moments(const SegmentationModule& segmentation, int level, int region) {
  const NodeBox& box = segmentation.levels[level].regions[region].box;
  RegionMoments sums{};
  for_each_node(segmentation, level, region, box, [&](int row, int column, int32_t signal) {
    // For example, 10 counts at row 2, column 4 add 50 to column, 30 to row, 150 to column_row,
    // 250 to column_squared and 90 to row_squared.
    const int64_t counts = signal >> 4;
    const int64_t by_column = counts * (column + 1);
    const int64_t by_row = counts * (row + 1);
    sums.mass += counts;
    sums.column += by_column;
    sums.row += by_row;
    sums.column_row += by_column * (row + 1);
    sums.column_squared += by_column * (column + 1);
    sums.row_squared += by_row * (row + 1);
  });
  return sums;
}

int weak_node_count(const SegmentationModule& segmentation, int region) {
  const int level = segmentation.reference_level;
  const RegionStats& stats = segmentation.levels[level].regions[region];
  int rows = 0;
  int columns = 0;
  for_each_node(segmentation, level, region, stats.box, [&](int row, int column, int32_t) {
    rows += row;
    columns += column;
  });

  // The centre is the plain mean of the node positions, not weighted by signal and rounded down,
  // so it can lie on a node outside a hollow or bent region.
  const NodeBox centre =
      segmentation.panel().around(rows / stats.node_count, columns / stats.node_count, 1);
  int weak = 0;
  const auto count = [&](int, int, int32_t signal) { weak += signal < weak_node_signal; };
  for_each_node(segmentation, level, region, centre, count);
  // Nodes that belong to no region count as well, so holes are included; nodes of other regions
  // are left out.
  for_each_node(segmentation, level, no_region, centre, count);
  return weak;
}

}  // namespace vexa::touch
