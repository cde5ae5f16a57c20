// What is to be reported of each touch. The stages of report shaping work on this in turn.
#pragma once

#include <cstdint>

#include "ZNR50H/tracking/touch_table.h"
#include "common/fixed_list.h"

namespace vexa::touch {

// As it starts, it says that the shape is unknown.
struct TouchShape {
  int32_t amplitude = 255;
  int32_t orientation = 0;  // degrees
  bool valid = false;
  int32_t major_axis = 0;  // 1/10 node pitch
  int32_t minor_axis = 0;
};

struct ReportPoint {
  Position position;
  TouchShape shape;
  uint32_t frame_number = 0;
};

inline constexpr int max_held_points = 4;

enum class Visibility : uint8_t { shown, forced_tentative, hidden };

struct TouchReport {
  int id = no_id;
  TouchState state = TouchState::free;
  Visibility visibility = Visibility::shown;
  FixedList<ReportPoint, max_held_points + 1> points;  // the oldest first; never empty

  bool shown() const { return visibility == Visibility::shown; }
};

// One entry for each touch of the frame's table, whatever its state, in the table's order.
using ReportTables = FixedList<TouchReport, max_table_touches>;

void build_touch_tables(ReportTables& reports, const TouchTable& table, uint32_t frame_number);

// Of several coasting touches, hides all but the one farthest from the largest touch that is not
// coasting itself.
void resolve_duplicate_touches(ReportTables& reports, const TouchTable& table,
                               const PanelGeometry& panel);

}  // namespace vexa::touch
