// The touches of one frame. Times are in 1/16 ms.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ZNR50H/detection/candidates.h"
#include "ZNR50H/tracking/position.h"
#include "common/fixed_list.h"

namespace vexa::touch {

inline constexpr int id_count = max_table_touches;
inline constexpr int no_id = -1;

enum class TouchState : uint8_t {
  free,
  confirmed,
  coasting,    // missed, but still reported where it was
  lost,        // missed for longer; kept so that it can have its id back
  tentative,   // new
  reacquired,  // lost and found again; as tentative as a new one
};

constexpr bool is_reportable(TouchState state) {
  return state == TouchState::confirmed || state == TouchState::coasting;
}
constexpr bool is_tentative(TouchState state) {
  return state == TouchState::tentative || state == TouchState::reacquired;
}
constexpr bool is_missing(TouchState state) {
  return state == TouchState::coasting || state == TouchState::lost;
}
// Seen in this frame.
constexpr bool is_present(TouchState state) {
  return state == TouchState::confirmed || is_tentative(state);
}
constexpr bool is_live(TouchState state) { return is_reportable(state) || is_tentative(state); }

enum class TouchKind : uint8_t { region, weak_peak };

struct TrackedTouch {
  int id = no_id;
  TouchState state = TouchState::free;
  TouchKind kind = TouchKind::region;
  bool forced_tentative = false;  // appeared while the baseline was still fresh
  bool changed = false;           // just appeared, or missing
  Position position16;
  int32_t age = 0;  // since it was last missed
  int32_t lost_time = 0;

  // Of the region in which it was last seen. Signals are in counts.
  int level = 0;
  int region = 0;
  int32_t peak = 0;
  int32_t peak_sum = 0;  // with its two largest neighbours
  int32_t reference_nodes = 0;
  int32_t reference_mass = 0;

  Position position() const { return round_position(position16); }
};

using TouchList = FixedList<TrackedTouch, max_table_touches>;

// Stops short of overflow, so that a finger can rest for days.
constexpr int32_t later(int32_t time, int32_t interval) {
  return std::min(time + interval, 1 << 30);
}

// Ids are unique, and the reportable touches come first.
struct TouchTable {
  TouchList touches;
  int32_t mean_cost = 0;  // of the matches that continued a touch
  int match_count = 0;
  float classification_score = 0;
  bool suppressed = false;  // taken for a large object

  template <typename Predicate>
  int count_if(Predicate state_fits) const {
    return static_cast<int>(std::count_if(touches.begin(), touches.end(),
                                          [&](const auto& one) { return state_fits(one.state); }));
  }
};

// In a list of anything that has an id. Null if absent.
template <typename List>
auto* find_id(List& list, int id) {
  return list.find_if([id](const auto& item) { return item.id == id; });
}

}  // namespace vexa::touch
