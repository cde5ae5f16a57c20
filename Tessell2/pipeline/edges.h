// Positions, and what the panel's borders do to them. A centroid there is pulled inwards, because
// part of the touch lies off the sensor.
#pragma once

#include "Tessell2/config/settings.h"
#include "Tessell2/pipeline/samples.h"

namespace vexa::engine {

inline constexpr int pitch = 128;  // position units from one pixel to the next

// The first pixel's centre lies at the start value of the axis's CompTable.
struct Position {
  int16_t y = 0;  // from row to row
  int16_t x = 0;  // from column to column
};

struct Axis {
  // One of the settings', so it may have changed since the rest was derived.
  const CompTable* table;
  uint16_t range = 0;  // of the reports; bit 15 mirrors them

  int16_t span = 0;   // from border to border
  int32_t scale = 0;  // report units for a position unit, in 1/4096
  // Outside of these a coordinate is linearised.
  int16_t low = 0;
  int16_t high = 0;
  // Outside of these a touch lies on the outermost line.
  int16_t zone_low = 0;
  int16_t zone_high = 0;
};

struct EdgeLimits {
  Axis y;
  Axis x;
};

// Derives the rest of each axis from the tables and the ranges.
void compute_edge_limits(EdgeLimits& edges, int rows, int cols);

// For a touch on an outermost line, takes its place along that line from the three pixels around
// its peak there. Bits 0 to 3 of the bitmap enable the left, right, top and bottom line.
void interpolate_peak_position(Position& position, const EdgeLimits& edges, PixelGrid grid,
                               uint8_t mtc_bitmap);

// Maps a coordinate within one and a half pixels of either border through the axis's table.
int16_t linearize_edge_coordinate(int16_t coordinate, const Axis& axis);

uint16_t report_coordinate(int16_t coordinate, const Axis& axis);

}  // namespace vexa::engine
