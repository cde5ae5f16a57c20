/*
 * Turns the frame's tracked touches and their shaped reports into the slots of the touch output.
 * Both tables are read by one shared index, so they must still be in the same order when
 * fill_touch_output() runs. It picks the touches to report, takes the slot count from the one with
 * the most points, and has make_entry() shift and clamp a position of each for each slot.
 */
#include "ZNR50H/output/report_slots.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

bool is_reported(const TrackedTouch& touch, const TouchReport& report,
                 const PanelCondition& condition) {
  return is_reportable(touch.state) && report.shown() && !condition.strong_peak &&
         !(condition.oversized_region && touch.kind == TouchKind::region);
}

// Pulls in only a coordinate just outside the extent. With an extent of 1000 and margins of 5.9,
// cut to 5, -5 becomes 0 and -6 stays, while 1004 becomes 999 and 1005 stays.
int32_t clamp_coordinate(int32_t coordinate, int32_t extent, float low_margin, float high_margin) {
  if (coordinate < 0 && coordinate >= -wrap16(truncate32(low_margin))) return 0;
  const bool just_beyond =
      coordinate >= extent && coordinate - extent < wrap16(truncate32(high_margin));
  return just_beyond ? extent - 1 : coordinate;
}

Position clamp_output(const ProcessorConfig& config, Position position) {
  const PanelGeometry& panel = config.panel;
  const MapperConfig& margins = config.mapper;
  const Position extent = report_extent(panel);
  return {clamp_coordinate(position.x, extent.x, margins.x_low_margin_um / panel.x_unit_um,
                           margins.x_high_margin_um / panel.x_unit_um),
          clamp_coordinate(position.y, extent.y, margins.y_low_margin_um / panel.y_unit_um,
                           margins.y_high_margin_um / panel.y_unit_um)};
}

Position with_offsets(const ReportConfig& config, Position position) {
  return {wrap32(int64_t{position.x} + config.x_offset),
          wrap32(int64_t{position.y} + config.y_offset)};
}

TouchEntry make_entry(const ProcessorConfig& config, const TrackedTouch& touch,
                      const ReportPoint& point) {
  Position position = point.position;
  // The offsets come before the clamp, because a clamped coordinate that was shifted afterwards
  // could leave the extent again.
  if (config.report.apply_offsets) position = with_offsets(config.report, position);
  if (config.mapper.clamp_output) position = clamp_output(config, position);

  // Shifted whatever apply_offsets says, and not clamped.
  Position raw = touch.position();
  if (config.panel.exchange_axes) std::swap(raw.x, raw.y);
  raw = with_offsets(config.report, raw);

  return {.id = touch.id,
          .x = position.x,
          .y = position.y,
          .raw_x = raw.x,
          .raw_y = raw.y,
          .weak_peak = touch.kind == TouchKind::weak_peak,
          .major_axis = point.shape.major_axis,
          .minor_axis = point.shape.minor_axis,
          .orientation = point.shape.orientation,
          .shape_valid = point.shape.valid,
          .amplitude = point.shape.amplitude};
}

}  // namespace

void fill_touch_output(TouchOutput& output, const ProcessorConfig& config, const TouchTable& table,
                       const ReportTables& reports, const PanelCondition& condition) {
  // Clears the entry counts too, which serve as write positions below.
  output.slots = {};
  output.slot_count = 1;
  FixedList<int, max_table_touches> reported;
  for (int index = 0; index < reports.size(); ++index) {
    if (!is_reported(table.touches[index], reports[index], condition)) continue;
    reported.push(index);
    output.slot_count = std::max(output.slot_count, reports[index].points.size());
  }
  // Counts by tracker state alone, so a touch whose report is hidden still counts toward the
  // limit.
  if (!table.suppressed && table.count_if(is_reportable) > config.tracker.max_touches) return;

  const bool touch_present = table.count_if(is_live) > 0 || condition.oversized_region ||
                             condition.strong_peak || condition.covered;
  // If one touch has three points and another has one, three slots are written and the single
  // point stands in each.
  for (int position = 0; position < output.slot_count; ++position) {
    ReportSlot& slot = output.slots[position];
    slot.large_object = table.suppressed;
    slot.touch_present = touch_present;
    for (const int index : reported) {
      // A touch with fewer positions than there are slots repeats its last.
      const auto& points = reports[index].points;
      slot.entries[slot.entry_count++] =
          make_entry(config, table.touches[index], points[std::min(position, points.size() - 1)]);
    }
  }
}

}  // namespace vexa::touch
