/*
 * Hides touches that begin in an edge zone until they leave it, then reports them once on the
 * border before their true positions follow. Each id has a slot with its last action and position,
 * and the step from hidden to visible is drawn as a line back to the border.
 * `configure_postprocess` must come first, since it sets the extent and the zones; a reset clears
 * the slots and keeps those.
 */
#include "ZNR50H/output/postprocess.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

enum class Zone { none, left, right, top, bottom };

Position clamp_to_panel(const PostprocessState& state, Position position) {
  return {std::clamp(position.x, 0, state.extent.x), std::clamp(position.y, 0, state.extent.y)};
}

// Margins are fractions of the extent. Left and right are tested first, so a corner counts as one
// of them. A margin of 0 gives no zone, as the position has already been clamped.
Zone zone_of(const PostprocessState& state, Position position) {
  const float x = static_cast<float>(position.x) / static_cast<float>(state.extent.x);
  const float y = static_cast<float>(position.y) / static_cast<float>(state.extent.y);
  if (x < state.left) return Zone::left;
  if (x > 1 - state.right) return Zone::right;
  if (y < state.top) return Zone::top;
  if (y > 1 - state.bottom) return Zone::bottom;
  return Zone::none;
}

// `hold_back` matters in a touch's first frame alone. A hidden touch goes to `border` on leaving
// the zones and to `report` a frame later, unless it has re-entered one; `report` is final until
// the slot is cleared.
EdgeAction edge_correction(EdgeAction before, bool in_zone, bool hold_back) {
  switch (before) {
    case EdgeAction::none: return in_zone && hold_back ? EdgeAction::hide : EdgeAction::report;
    case EdgeAction::hide: return in_zone ? EdgeAction::hide : EdgeAction::border;
    case EdgeAction::border: return in_zone ? EdgeAction::hide : EdgeAction::report;
    case EdgeAction::report: break;
  }
  return EdgeAction::report;
}

// Where the line through two positions meets the border of the zone that holds only the first.
// Since the second lies outside that zone, the line is not parallel to the border.
Position axis_linearize(const PostprocessState& state, Position hidden, Position visible) {
  const Zone zone = zone_of(state, hidden);
  const bool upright = zone == Zone::left || zone == Zone::right;
  const auto across = upright ? &Position::x : &Position::y;
  const auto along = upright ? &Position::y : &Position::x;

  const int32_t border = zone == Zone::left || zone == Zone::top ? 0 : state.extent.*across;
  const Position step = visible - hidden;
  // From a hidden (20, 100) to a visible (60, 140) in the left zone, the shift is -20 * 40 / 40 =
  // -20, which gives (0, 80). The product is formed in double, so it cannot overflow 32 bits.
  const double shift =
      static_cast<double>(border - hidden.*across) * (step.*along) / (step.*across);
  Position crossing;
  crossing.*across = limit_coordinate(border);
  crossing.*along = limit_coordinate(truncate32(hidden.*along + shift));
  return crossing;
}

}  // namespace

void configure_postprocess(PostprocessState& state, const ProcessorConfig& config) {
  const PanelGeometry& panel = config.panel;
  float width_um = static_cast<float>(panel.x_extent) * panel.x_unit_um;
  float height_um = static_cast<float>(panel.y_extent) * panel.y_unit_um;
  // Keeps each margin paired with the side it is measured along when the axes are exchanged.
  if (panel.exchange_axes) std::swap(width_um, height_um);
  state.extent = report_extent(panel);
  state.left = config.report.left_margin_um / width_um;
  state.right = config.report.right_margin_um / width_um;
  state.top = config.report.top_margin_um / height_um;
  state.bottom = config.report.bottom_margin_um / height_um;
}

void reset_postprocess(PostprocessState& state) { state.slots = {}; }

void postprocess_positions(PostprocessState& state, bool hold_back, ReportTables& reports) {
  for (int id = 0; id < std::ssize(state.slots); ++id) {
    PostprocessSlot& slot = state.slots[id];
    TouchReport* const report = find_id(reports, id);
    if (!report || !is_reportable(report->state)) {
      // The next touch with this id starts again from `none`.
      slot = {};
      continue;
    }
    Position& reported = report->points[0].position;
    const Position position = clamp_to_panel(state, reported);
    slot.action = edge_correction(slot.action, zone_of(state, position) != Zone::none, hold_back);
    if (slot.action == EdgeAction::hide) report->visibility = Visibility::hidden;
    if (slot.action == EdgeAction::border) {
      // `slot.position` is still that of the previous frame, the last hidden one, so it must not
      // be updated before this.
      reported = axis_linearize(state, slot.position, position);
    }
    slot.position = position;
  }
}

}  // namespace vexa::touch
