/*
 * Corrects touch positions near the borders and turns them into report units. compute_edge_limits
 * has to run first, and again after a change of table, range or grid size, because the other
 * functions rely on the limits and scales it derives. interpolate_peak_position and
 * linearize_edge_coordinate stay in position units; report_coordinate leaves them.
 */
#include "Tessell2/pipeline/edges.h"

#include <optional>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr int scale_bits = 12;  // the fraction of Axis::scale
constexpr int unit_scale = 1 << scale_bits;

constexpr int table_step = 16;  // position units between two points of a CompTable
constexpr int table_steps = 12;

struct ZoneBits {
  uint8_t low;
  uint8_t high;
};
constexpr ZoneBits left_and_right{0x01, 0x02};
constexpr ZoneBits top_and_bottom{0x04, 0x08};

// With 16 lines, start values of 64 and a range of 4095, the span is 1920 + 128 = 2048 and the
// scale 8192, which is two report units to a position unit; low and high come to 256 and 1792.
void compute_axis_limits(Axis& axis, int lines, int other_start) {
  const int start = axis.table->start_value;
  const int length = (lines - 1) * pitch;
  axis.span = wrap16(length + 2 * start);
  // Avoids dividing by a span of 0; with a scale of 0 the reported coordinate is 0.
  axis.scale = axis.span > 0 ? ((axis.range & range_mask) + 1) * unit_scale / axis.span : 0;
  axis.low = wrap16(start + table_steps * table_step);
  axis.high = wrap16(axis.span - axis.low);
  // The zones go by the start value of the other axis.
  axis.zone_low = wrap16(other_start + pitch / 2);
  axis.zone_high = wrap16(other_start + length - pitch / 2);
}

// The outermost line on which the coordinate lies, if any.
std::optional<int> edge_line(int16_t coordinate, const Axis& axis, int lines, uint8_t bitmap,
                             ZoneBits bits) {
  // A cleared bit leaves the low line to negative coordinates and the high line to none.
  if (coordinate < (bitmap & bits.low ? axis.zone_low : 0)) return 0;
  if (coordinate > (bitmap & bits.high ? axis.zone_high : INT16_MAX)) return lines - 1;
  return std::nullopt;
}

// One row or column of the grid. Beyond its ends lies 0.
struct Line {
  Samples from_first_pixel;
  int stride;
  int length;

  int at(int i) const { return i >= 0 && i < length ? from_first_pixel[i * stride] : 0; }
};

int16_t refine_along(Line line, int16_t coordinate, int start) {
  int centre = std::clamp((coordinate - start + pitch / 2) / pitch, 0, line.length - 1);
  if (line.at(centre + 1) > std::max(line.at(centre - 1), line.at(centre))) {
    ++centre;
  } else if (line.at(centre - 1) >= line.at(centre) && centre > 0) {
    // Without the check on centre, a first pixel of 0 would tie with the 0 beyond the end and step
    // off the line.
    --centre;
  }

  const int middle = line.at(centre);
  const auto unless_faint = [middle](int pixel) { return pixel < middle >> 3 ? 0 : pixel; };
  const int before = unless_faint(line.at(centre - 1));
  const int after = unless_faint(line.at(centre + 1));
  const int16_t sum = wrap16(before + middle + after);
  if (sum == 0) return coordinate;
  // The centroid of three pixels: 100, 200, 100 around pixel 2 with start 64 gives 128 + 128 + 64
  // = 320, the centre of that pixel.
  return wrap16((middle + 2 * after) * pitch / sum + (centre - 1) * pitch + start);
}

// From the measured distance to the border to the true one.
int look_up(const CompTable& table, int distance) {
  // The clamp keeps the offset within 0 to 191, so the last point read is 12 and the table needs
  // 13. An offset of 40 lies halfway between points 2 and 3.
  const int offset = std::clamp(distance - table.start_value, 0, table_steps * table_step - 1);
  const int from = table.table[offset / table_step];
  const int to = table.table[offset / table_step + 1];
  return from + ((offset % table_step * (to - from)) >> 4);
}

}  // namespace

void compute_edge_limits(EdgeLimits& edges, int rows, int cols) {
  compute_axis_limits(edges.y, rows, edges.x.table->start_value);
  compute_axis_limits(edges.x, cols, edges.y.table->start_value);
}

void interpolate_peak_position(Position& position, const EdgeLimits& edges, PixelGrid grid,
                               uint8_t mtc_bitmap) {
  if (const auto row = edge_line(position.y, edges.y, grid.rows, mtc_bitmap, top_and_bottom)) {
    const Line line{grid.line(*row), 1, grid.cols};
    position.x = refine_along(line, position.x, edges.x.table->start_value);
  }
  // Goes by x as refined above, so a touch in a corner can be corrected along both lines.
  if (const auto col = edge_line(position.x, edges.x, grid.cols, mtc_bitmap, left_and_right)) {
    const Line line{grid.pixels.subspan(*col), grid.cols, grid.rows};
    position.y = refine_along(line, position.y, edges.y.table->start_value);
  }
}

int16_t linearize_edge_coordinate(int16_t coordinate, const Axis& axis) {
  if (coordinate < axis.low) return wrap16(look_up(*axis.table, coordinate));
  if (coordinate > axis.high) {
    return wrap16(axis.span - look_up(*axis.table, axis.span - coordinate));
  }
  return coordinate;
}

uint16_t report_coordinate(int16_t coordinate, const Axis& axis) {
  const int64_t from_origin = axis.range & range_mirror_flag ? axis.span - coordinate : coordinate;
  // The span maps to range + 1, hence the clamp: with scale 8192 and range 4095, coordinate 2048
  // comes to 4096 and is reported as 4095.
  const int64_t rounded = (axis.scale * from_origin + unit_scale / 2) >> scale_bits;
  return low16(std::clamp<int64_t>(rounded, 0, axis.range & range_mask));
}

}  // namespace vexa::engine
