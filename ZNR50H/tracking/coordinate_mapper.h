// Turns a region into a touch with a position in output units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/segmentation.h"
#include "ZNR50H/tracking/touch_table.h"

namespace vexa::touch {

struct EdgeZones {
  int32_t depth;  // x16
  EdgeCurve low;
  EdgeCurve high;
};

// One axis of the panel, before any exchange. Positions are x16.
struct AxisMap {
  int32_t scale;  // per node
  float offset;   // nodes
  int64_t limit;
  bool mirror;
  std::array<int32_t, max_table_lines> lines;  // in half units
  EdgeZones edges;
};

struct CoordinateMapper {
  AxisMap x;
  AxisMap y;
  bool use_line_tables;
  bool exchange_axes;
  float weak_peak_pull;
  int magnitude_class;  // the right shift that brings the frame's signals down to 128
};

// False if the line tables are in use and too short for the panel.
bool create_coordinate_mapper(CoordinateMapper& mapper, const PanelGeometry& panel);

// Sets the corrections: the edge zones with their curves, and the pull of a weak peak.
void reset_coordinate_mapper(CoordinateMapper& mapper, const PanelGeometry& panel,
                             const MapperConfig& config);

void set_frame_maximum(CoordinateMapper& mapper, int32_t maximum);

// Nothing if the region has no signal to weigh.
std::optional<TrackedTouch> compute_touch_position(const CoordinateMapper& mapper,
                                                   const SegmentationModule& segmentation,
                                                   int level, int region, TouchKind kind);

}  // namespace vexa::touch
