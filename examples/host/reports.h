// Reading what the processing libraries send to the data callback.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace example {

using Report = std::span<const uint8_t>;

inline constexpr int identity_report = 0x0108;
inline constexpr int frame_report = 0x0800;
inline constexpr int touch_report = 0x0801;

// In node pitches: node (r, c) lies at row r, column c.
struct Point {
  double row = 0;
  double column = 0;
};

// The panel, and how many units of a reported coordinate span it.
struct Geometry {
  int rows = 0;
  int columns = 0;
  int row_extent = 0;
  int column_extent = 0;
};

int report_id(Report report);

// Of an engine's touch report, and of its frame report.
std::vector<Point> engine_touches(Report report, const Geometry& geometry);
std::vector<int32_t> engine_pixels(Report report, const Geometry& geometry);

// Of a frame that has come back from a touch library.
std::vector<Point> frame_touches(Report report, const Geometry& geometry);

}  // namespace example
