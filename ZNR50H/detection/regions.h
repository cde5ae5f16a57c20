// Measures of the regions of a segmented frame.
#pragma once

#include <cstdint>
#include <span>

#include "ZNR50H/detection/segmentation.h"
#include "common/fixed_list.h"

namespace vexa::touch {

// The level's regions. They are measured when first asked for.
std::span<RegionStats> region_statistics(SegmentationModule& segmentation, int level);

// Fills in the reference-level node count and mass of the level's regions.
void select_region_level(SegmentationModule& segmentation, int level);

// The regions of `level` that a region of the reference level is linked to: at a higher level
// those whose peak it contains, at a lower level the one that contains its peak.
using RegionLinks = FixedList<uint8_t, 10>;
RegionLinks link_regions_across_levels(SegmentationModule& segmentation, int reference_region,
                                       int level);

// Calls visit(row, column, signal) for each node of a region that lies in `box`.
template <typename Visit>
void for_each_node(const SegmentationModule& segmentation, int level, int region,
                   const NodeBox& box, Visit visit) {
  for (int row = box.first_row; row <= box.last_row; ++row) {
    for (int column = box.first_column; column <= box.last_column; ++column) {
      if (segmentation.region_at(level, row, column) != region) continue;
      visit(row, column, segmentation.signal(row, column));
    }
  }
}

// The rest need their level to have been measured.

// The peak and the two largest values in the rows and columns next to it, in counts.
int32_t peak_plus_neighbours(const SegmentationModule& segmentation, int level, int region);

// Sums of a region's counts, weighted by its rows and columns numbered from 1.
struct RegionMoments {
  int64_t mass;
  int64_t column;
  int64_t row;
  int64_t column_row;
  int64_t column_squared;
  int64_t row_squared;
};
RegionMoments region_moments(const SegmentationModule& segmentation, int level, int region);

// The nodes around the centre of a reference-level region that carry next to no signal.
int weak_node_count(const SegmentationModule& segmentation, int region);

}  // namespace vexa::touch
