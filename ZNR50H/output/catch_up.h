// Reports a newly confirmed touch with the positions that it had while tentative, so that the start
// of a stroke is not lost.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/output/report_tables.h"

namespace vexa::touch {

// The points held back, by id.
using CatchUpState = std::array<FixedList<ReportPoint, max_held_points>, id_count>;

// Leaves `limit` as it is unless 0, 1, 2 or 4 is requested.
void set_report_multiplier(int& limit, int32_t requested);

void generate_subframe_reports(CatchUpState& state, int limit, ReportTables& reports);

}  // namespace vexa::touch
