#include "ZNR50H/output/smoothing.h"

#include "ZNR50H/output/recent.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int32_t nominal_motion_scale = 16;

// How the next strength is chosen: one step weaker for each limit that the motion reaches.
struct StrengthRule {
  int positions_needed;
  int frames_back;
  int strongest_shift;
  std::array<int64_t, 3> limits;  // squared distances, in units of the motion scale
};

constexpr StrengthRule while_light{9, 7, 3, {64, 348, 31250}};
constexpr StrengthRule while_heavy{5, 4, 4, {4, 16, 87}};

void choose_strength(SmoothedTouch& touch) {
  const StrengthRule& rule = touch.shift <= 1 ? while_light : while_heavy;
  if (touch.history.size() < rule.positions_needed) return;
  const int64_t moved =
      squared_distance(recent(touch.history), recent(touch.history, rule.frames_back));
  const int32_t scale = touch.motion_scale == 0 ? nominal_motion_scale : touch.motion_scale;
  touch.shift = rule.strongest_shift;
  for (const int64_t limit : rule.limits) {
    if (moved < low32(limit * scale)) break;
    --touch.shift;
  }
}

void blend_position(SmoothedTouch& touch, Position position) {
  const int32_t total_weight = 1 << touch.shift;
  const Position rounding{total_weight / 2, total_weight / 2};
  touch.filtered16 =
      (position * 16 + touch.filtered16 * (total_weight - 1) + rounding) >> touch.shift;
}

void push_position_history(SmoothedTouch& touch, Position position) {
  push_recent(touch.history, position);
}

Position smooth_position(SmoothedTouch& touch, Position position) {
  push_position_history(touch, position);
  if (touch.history.size() == 1) {
    touch.filtered16 = position * 16;
    touch.shift = 1;
  } else {
    choose_strength(touch);
    blend_position(touch, position);
  }
  return round_position(touch.filtered16);
}

}  // namespace

void reset_smoothing_state(SmoothingState& state, const SmoothingConfig& config) {
  state.fill({.motion_scale = config.motion_scale});
}

void update_adaptive_smoothing(SmoothingState& state, ReportTables& reports) {
  for (int id = 0; id < id_count; ++id) {
    SmoothedTouch& touch = state[id];
    TouchReport* const report = find_id(reports, id);
    if (!report || report->visibility == Visibility::hidden) {
      touch.history.clear();
      touch.motion_scale = 0;
    } else if (!report->shown()) {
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
