/*
 * Runs a recursive filter over the positions of each id and writes the result back into the
 * reports. The unfiltered history measures recent motion, from which choose_strength() sets the
 * weight of the old value in blend_position(). An emptied history makes the next position pass
 * through unfiltered and start the filter again.
 */
#include "ZNR50H/output/smoothing.h"

#include <bit>

#include "ZNR50H/output/recent.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int32_t nominal_motion_scale = 16;

// How the next strength is chosen: each limit that the motion reaches halves it.
struct StrengthRule {
  int positions_needed;
  int frames_back;
  int strongest;
  std::array<int64_t, 3> limits;  // squared distances, in units of the motion scale
};

constexpr StrengthRule while_light{9, 7, 7, {64, 348, 31250}};
constexpr StrengthRule while_heavy{5, 4, 15, {4, 16, 87}};

// At strength 1 and the nominal scale, the limits are 1024, 5568 and 500000. A squared distance of
// 2000 reaches only the first, so 7 is halved once, to 3, and the heavy rule applies next time.
void choose_strength(SmoothedTouch& touch) {
  const StrengthRule& rule = touch.strength <= 1 ? while_light : while_heavy;
  // Until the history is long enough the strength stays, so a new touch has strength 1 for its
  // first eight positions.
  if (touch.history.size() < rule.positions_needed) return;
  const int64_t moved =
      squared_distance(recent(touch.history), recent(touch.history, rule.frames_back));
  const int32_t scale = touch.motion_scale == 0 ? nominal_motion_scale : touch.motion_scale;
  touch.strength = rule.strongest;
  for (const int64_t limit : rule.limits) {
    if (moved < low32(limit * scale)) break;
    touch.strength /= 2;
  }
}

void push_position_history(SmoothedTouch& touch, Position position) {
  push_recent(touch.history, position);
}

Position smooth_position(SmoothedTouch& touch, Position position) {
  push_position_history(touch, position);
  if (touch.history.size() == 1) {
    touch.filtered16 = position * 16;
    touch.strength = 1;
  } else {
    choose_strength(touch);
    touch.filtered16 = blend_position(touch.filtered16, position * 16, touch.strength);
  }
  return round_position(touch.filtered16);
}

}  // namespace

// With old 100, fresh 200 and strength 3, the weights add up to 4 and the result is (200 + 300) /
// 4 = 125. Strength 0 returns the fresh position.
Position blend_position(Position old, Position fresh, int strength) {
  constexpr int factor_bits = 12;  // a third is 1365 / 4096
  const int total_weight = strength + 1;
  const int halvings = std::countr_zero(static_cast<unsigned>(total_weight));
  const int64_t factor = (1 << factor_bits) / (total_weight >> halvings);
  const int shift = factor_bits + halvings;
  const auto blend = [&](int64_t old_value, int64_t new_value) {
    return wrap32(((new_value + strength * old_value) * factor + (1 << shift) / 2) >> shift);
  };
  return {blend(old.x, fresh.x), blend(old.y, fresh.y)};
}

void reset_smoothing_state(SmoothingState& state, const SmoothingConfig& config) {
  state.fill({.motion_scale = config.motion_scale});
}

void update_adaptive_smoothing(SmoothingState& state, ReportTables& reports) {
  for (int id = 0; id < id_count; ++id) {
    SmoothedTouch& touch = state[id];
    TouchReport* const report = find_id(reports, id);
    if (!report || report->visibility == Visibility::hidden) {
      touch.history.clear();
      // The nominal scale applies to this id from now on, until reset_smoothing_state() sets the
      // configured one again.
      touch.motion_scale = 0;
    } else if (!report->shown()) {
      // A forced-tentative report is not filtered, but the history survives it.
      continue;
    } else if (is_missing(report->state) || report->state == TouchState::tentative) {
      touch.history.clear();
    } else {
      for (ReportPoint& point : report->points) {
        point.position = smooth_position(touch, point.position);
      }
    }
  }
}

}  // namespace vexa::touch
