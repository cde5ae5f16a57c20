#include "ZNR50H/output/report_tables.h"

namespace vexa::touch {
namespace {

// The position of the largest touch that is not coasting, whether it is reported or not. The
// point of the two output ranges, as they stand, if there is none.
Position reference_point(const TouchTable& table, const PanelGeometry& panel) {
  const TrackedTouch* largest = nullptr;
  for (const TrackedTouch& touch : table.touches) {
    if (touch.state == TouchState::coasting) continue;
    if (!largest || touch.reference_nodes > largest->reference_nodes) largest = &touch;
  }
  if (largest) return largest->position();
  return {limit_coordinate(panel.x_extent), limit_coordinate(panel.y_extent)};
}

}  // namespace

void build_touch_tables(ReportTables& reports, const TouchTable& table, uint32_t frame_number) {
  reports.clear();
  for (const TrackedTouch& touch : table.touches) {
    TouchReport report{touch.id, touch.state,
                       touch.forced_tentative ? Visibility::forced_tentative : Visibility::shown};
    report.points.push({.position = touch.position(), .frame_number = frame_number});
    reports.push(report);
  }
}

void resolve_duplicate_touches(ReportTables& reports, const TouchTable& table,
                               const PanelGeometry& panel) {
  const Position reference = reference_point(table, panel);
  TouchReport* farthest = nullptr;
  int64_t farthest_distance = -1;
  for (TouchReport& report : reports) {
    if (report.state != TouchState::coasting || !report.shown()) continue;
    report.visibility = Visibility::hidden;
    const int64_t distance = squared_distance(report.points[0].position, reference);
    if (distance > farthest_distance) {
      farthest = &report;
      farthest_distance = distance;
    }
  }
  if (farthest) farthest->visibility = Visibility::shown;
}

}  // namespace vexa::touch
