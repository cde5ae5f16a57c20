#include "reports.h"

#include <algorithm>

namespace example {
namespace {

// Little-endian; 0 past the end.
uint32_t u16_at(Report report, size_t offset) {
  return offset + 2 <= report.size() ? report[offset] | report[offset + 1] << 8 : 0;
}

uint32_t u32_at(Report report, size_t offset) {
  return u16_at(report, offset) | u16_at(report, offset + 2) << 16;
}

// Coordinates start at the panel's edge, half a pitch before the first node.
Point to_nodes(double along_rows, double along_columns, const Geometry& geometry) {
  return {along_rows * geometry.rows / geometry.row_extent - 0.5,
          along_columns * geometry.columns / geometry.column_extent - 0.5};
}

}  // namespace

int report_id(Report report) { return static_cast<int>(u16_at(report, 2)); }

// Words: 0, id, length, flags and count, 0, sequence; then id, row, column and energy for each.
std::vector<Point> engine_touches(Report report, const Geometry& geometry) {
  std::vector<Point> touches;
  for (size_t entry = 12; entry + 8 <= report.size(); entry += 8) {
    touches.push_back(to_nodes(u16_at(report, entry + 2), u16_at(report, entry + 4), geometry));
  }
  return touches;
}

// Words: 0, id, length, noise level, sequence; then the pixels, row by row.
std::vector<int32_t> engine_pixels(Report report, const Geometry& geometry) {
  std::vector<int32_t> pixels(static_cast<size_t>(geometry.rows * geometry.columns));
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<int16_t>(u16_at(report, 10 + 2 * i));
  }
  return pixels;
}

// The touches are sub-records {type 3, length, slot count, x, y, ...} of the record's first
// section.
std::vector<Point> frame_touches(Report report, const Geometry& geometry) {
  constexpr size_t section = 22;
  constexpr size_t head_size = 8;
  constexpr uint32_t touch_type = 3;
  const Report rest = report.subspan(std::min(section, report.size()));
  const size_t end = std::min<size_t>(u32_at(rest, 4), rest.size());

  std::vector<Point> touches;
  for (size_t at = head_size; at < end;) {
    if (u32_at(rest, at) == touch_type) {
      touches.push_back(to_nodes(u32_at(rest, at + 16), u32_at(rest, at + 12), geometry));
    }
    at += (std::clamp<size_t>(u32_at(rest, at + 4), head_size, end + head_size) + 3) / 4 * 4;
  }
  return touches;
}

}  // namespace example
