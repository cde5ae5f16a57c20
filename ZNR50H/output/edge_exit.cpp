/*
 * Keeps a short trail of reported positions for each id and, when a touch goes missing near an
 * edge while moving fast outwards, extends the trail to that edge. The missing report then becomes
 * a confirmed one at the edge point, and the missing reports that directly follow are hidden.
 * `reset_prediction` has to run first, because it sets the extent, the band and the overshoot in
 * output units.
 */
#include "ZNR50H/output/edge_exit.h"

#include <cstdlib>
#include <optional>

#include "ZNR50H/output/recent.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int32_t min_exit_speed = 251;  // output units per frame
constexpr int fraction_bits = 15;        // of a slope or an intercept
constexpr int64_t fixed_one = 1 << fraction_bits;
constexpr int64_t max_slope = 3840 * fixed_one;
constexpr int32_t corner_tolerance = 2;  // output units

// Member pointers let the same code serve all four edges: `across` is the coordinate that changes
// towards the edge, `along` the one that runs beside it, and `high` marks the edge at the full
// extent.
struct Edge {
  int32_t Position::*across;
  int32_t Position::*along;
  bool high;
};

// In the order in which they are tried.
constexpr std::array<Edge, 4> edges{{{&Position::x, &Position::y, false},
                                     {&Position::y, &Position::x, false},
                                     {&Position::x, &Position::y, true},
                                     {&Position::y, &Position::x, true}}};

// With an extent of 1000 and a band of 50, coordinates 1 to 50 and 950 to 999 are in the band. A
// position on the border itself is not, and a band of 0 holds nothing.
bool is_in_band(const EdgeExitState& state, Position position) {
  const Position extent = state.extent;
  if (position.x < 1 || position.x >= extent.x || position.y < 1 || position.y >= extent.y) {
    return false;
  }
  return std::min({position.x, extent.x - position.x, position.y, extent.y - position.y}) <=
         state.band;
}

// How far a position lies beyond an edge; nothing if it has not crossed it.
std::optional<int32_t> distance_beyond(const EdgeExitState& state, const Edge& edge,
                                       Position position) {
  const int32_t across = position.*edge.across;
  if (edge.high && across >= state.extent.*edge.across) return across - state.extent.*edge.across;
  if (!edge.high && across < 0) return -across;
  return std::nullopt;
}

// Of two, three or four values; 85/256 stands in for a third.
int64_t rounded_mean(int64_t sum, int count) {
  if (count == 2) return (sum + 1) >> 1;
  return count == 3 ? (sum * 85 + 128) >> 8 : (sum + 2) >> 2;
}

// Where the least-squares line through the trail meets an edge, if it does so on the panel.
std::optional<Position> fit_edge_point(const EdgeExitState& state, const ExitTrail& trail,
                                       const Edge& edge) {
  // Sums are taken relative to the position before the last, so the trail needs at least two
  // positions, which `exit_point` ensures.
  const Position origin = recent(trail.positions, 1);
  int64_t across = 0;
  int64_t along = 0;
  int64_t squares = 0;
  int64_t products = 0;
  for (const Position& position : trail.positions) {
    const Position offset = position - origin;
    across += offset.*edge.across;
    along += offset.*edge.along;
    squares += int64_t{offset.*edge.across} * (offset.*edge.across);
    products += int64_t{offset.*edge.across} * (offset.*edge.along);
  }

  const int count = trail.positions.size();
  const int64_t spread = count * squares - across * across;
  // Zero if all positions are equally far from the edge: the line runs parallel to it and never
  // meets it.
  if (spread == 0) return std::nullopt;
  const int64_t slope = (count * products - across * along) * fixed_one / spread;
  if (std::abs(slope) > max_slope) return std::nullopt;
  const int64_t intercept = rounded_mean(along * fixed_one - slope * across, count);

  const int32_t border = edge.high ? state.extent.*edge.across - 1 : 0;
  const int64_t run = int64_t{border} - origin.*edge.across;
  // If a touch moved from 300 to 100 units from the low edge and 40 along it, the slope is -0.2;
  // over the run of -300 it meets the edge 60 along from the origin.
  const int64_t crossing =
      ((slope * run + intercept + fixed_one / 2) >> fraction_bits) + origin.*edge.along;
  if (crossing < -corner_tolerance || crossing - corner_tolerance > state.extent.*edge.along) {
    return std::nullopt;
  }
  Position point;
  point.*edge.across = limit_coordinate(border);
  point.*edge.along = limit_coordinate(crossing);
  return point;
}

std::optional<Position> exit_point(const EdgeExitState& state, const ExitTrail& trail,
                                   Position velocity, bool after_jump) {
  if (trail.positions.size() < 2 || !is_in_band(state, recent(trail.positions))) {
    return std::nullopt;
  }
  const bool fast = std::max(std::abs(velocity.x), std::abs(velocity.y)) >= min_exit_speed;
  if (!fast && !after_jump) return std::nullopt;

  const Position next = recent(trail.positions) + velocity;
  // An edge that is not crossed gives an empty optional, which compares as less than any number.
  const bool overshoots = std::any_of(edges.begin(), edges.end(), [&](const Edge& edge) {
    return distance_beyond(state, edge, next) > state.overshoot;
  });
  if (!overshoots) return std::nullopt;

  // Any crossed edge is tried, even one crossed by less than the overshoot. From (200, 200) with
  // velocity (-300, -600), the line meets the left edge at y = -200, off the panel, so the top
  // edge is used, at x = 100.
  for (const Edge& edge : edges) {
    if (!distance_beyond(state, edge, next)) continue;
    if (const auto point = fit_edge_point(state, trail, edge)) return point;
  }
  return std::nullopt;
}

void extend_trail(ExitTrail& trail, const TouchReport& report) {
  // A touch that is back on the panel may exit again.
  trail.ended = false;
  for (const ReportPoint& point : report.points) push_recent(trail.positions, point.position);
}

void end_trail(const EdgeExitState& state, const MotionState& motion, ExitTrail& trail,
               TouchReport& report) {
  if (trail.ended) {
    report.visibility = Visibility::hidden;
    return;
  }
  // The shift brings the velocity to the output units per frame in which `min_exit_speed` is
  // given.
  const Position velocity = motion.tracks[report.id].velocity() >> 4;
  const auto exit = exit_point(state, trail, velocity, motion.previous_jump);
  // The positions are dropped whatever the result, so an exit is tried just once, in the first
  // missing frame.
  trail = {.ended = exit.has_value()};
  if (!exit) return;

  ReportPoint point = report.points[0];
  point.position = *exit;
  report.points.clear();
  report.points.push(point);
  report.state = TouchState::confirmed;
}

}  // namespace

// A distance that is not positive leaves the last good one in force. Adding 0.5 before truncation
// rounds to the nearest unit, and both axes use the x unit. Assigning the whole state also clears
// every trail.
void reset_prediction(EdgeExitState& state, EdgeExitDistances& distances,
                      const ProcessorConfig& config) {
  if (config.edge_exit.band_um > 0) distances.band_um = config.edge_exit.band_um;
  if (config.edge_exit.overshoot_um > 0) distances.overshoot_um = config.edge_exit.overshoot_um;
  state = {.extent = report_extent(config.panel),
           .band = truncate32(distances.band_um / config.panel.x_unit_um + 0.5),
           .overshoot = truncate32(distances.overshoot_um / config.panel.x_unit_um + 0.5)};
}

void predict_positions(EdgeExitState& state, const MotionState& motion, ReportTables& reports) {
  for (int id = 0; id < id_count; ++id) {
    ExitTrail& trail = state.trails[id];
    TouchReport* const report = find_id(reports, id);
    if (!report || !report->shown() || is_tentative(report->state)) {
      trail = {};
    } else if (is_missing(report->state)) {
      end_trail(state, motion, trail, *report);
    } else {
      extend_trail(trail, *report);
    }
  }
}

}  // namespace vexa::touch
