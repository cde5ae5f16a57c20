/*
 * Holds back the points of a tentative touch under its id and, once the touch is reportable, sends
 * the latest of them ahead of its current point.
 */
#include "ZNR50H/output/catch_up.h"

#include "ZNR50H/output/recent.h"

namespace vexa::touch {

void set_report_multiplier(int& limit, int32_t requested) {
  if (requested == 0 || requested == 1 || requested == 2 || requested == 4) limit = requested;
}

void generate_subframe_reports(CatchUpState& state, int limit, ReportTables& reports) {
  // Tentative touches then stay visible and nothing is held.
  if (limit == 0) return;
  for (int id = 0; id < id_count; ++id) {
    auto& held = state[id];
    TouchReport* const report = find_id(reports, id);
    if (report && !report->shown()) continue;

    if (report && is_tentative(report->state)) {
      push_recent(held, report->points[0]);
      report->visibility = Visibility::hidden;
      continue;
    }
    if (report && is_reportable(report->state) && !held.empty()) {
      const ReportPoint current = report->points[0];
      report->points.clear();
      // Oldest first: with three points held and a limit of 2, the last two go out, then the
      // current one.
      for (int back = std::min(held.size(), limit) - 1; back >= 0; --back) {
        report->points.push(recent(held, back));
      }
      report->points.push(current);
    }
    // Also reached without a report, so a later touch with this id inherits nothing.
    held.clear();
  }
}

}  // namespace vexa::touch
