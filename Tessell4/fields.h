// The settings that Tessell4 has, in the order of its configuration file.
#pragma once

#include "Tessell2/config/touch_fields.h"

namespace vexa::engine::variant {

inline constexpr auto touch_fields = all_touch_fields;

// The order is the file layout: each field starts where the one before it ends, so an insertion or
// a changed size moves all that follow.
inline constexpr std::array chip_fields{
    VEXA_CHIP_FIELD(panel_id),    VEXA_CHIP_FIELD(row),
    VEXA_CHIP_FIELD(col),         VEXA_CHIP_FIELD(row_array),
    VEXA_CHIP_FIELD(col_array),   VEXA_CHIP_FIELD(split_count),
    VEXA_CHIP_FIELD(split_route), VEXA_CHIP_FIELD(config_count).named("kb14_config_count"),
};

// This list is walked once for each of the seven configurations, 1694 bytes apart. Number 2 starts
// 60 + 2 * 1694 = 3448 bytes into the chip section. Fields behind a gap are found by key alone, in
// whichever list, so a key such as "gain" must not be reused in another list for a field without
// that gap.
inline constexpr std::array frequency_fields{
    VEXA_FREQUENCY_FIELD(frequency),
    VEXA_FREQUENCY_FIELD(gain),
    VEXA_FREQUENCY_FIELD(offset),
    VEXA_FREQUENCY_FIELD(tx_phase_delays),
    VEXA_FREQUENCY_FIELD(cor_phase_delays),
    VEXA_FREQUENCY_FIELD(cor_phase_b_delays),
    VEXA_FREQUENCY_FIELD(mutual_offset_phase_delay),
    VEXA_FREQUENCY_FIELD(mutual_offset_split_phase_delay),
    VEXA_FREQUENCY_FIELD(self_offset_phase_delay),
    VEXA_FREQUENCY_FIELD(mutual_gsel),
    VEXA_FREQUENCY_FIELD(self_gsel),
    VEXA_FREQUENCY_FIELD(mutual_cycle),
    VEXA_FREQUENCY_FIELD(self_cycle),
    VEXA_FREQUENCY_FIELD(self_offset_shift),
    VEXA_FREQUENCY_FIELD(signal_peaks),
    VEXA_FREQUENCY_FIELD(nine_region_gain),
    VEXA_FREQUENCY_FIELD(actual_peak),
    VEXA_FREQUENCY_FIELD(sf_shift),
    VEXA_FREQUENCY_FIELD(idle_positive_threshold),
    VEXA_FREQUENCY_FIELD(idle_negative_threshold),
};

}  // namespace vexa::engine::variant
