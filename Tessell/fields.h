// The settings that Tessell has, in the order of its configuration text.
#pragma once

#include "Tessell2/config/touch_fields.h"

namespace vexa::engine::variant {

inline constexpr auto touch_fields = touch_fields_without(
    {"man_test_frequency", "PalmGuard", "GripVirtualRegionCfg", "esd_pixel_thd"});

inline constexpr std::array chip_fields{
    VEXA_CHIP_FIELD(row),
    VEXA_CHIP_FIELD(col),
    VEXA_CHIP_FIELD(row_array),
    VEXA_CHIP_FIELD(col_array),
    VEXA_CHIP_FIELD(config_count).named("kb11_config_count"),
};

inline constexpr char frequency_configs_key[] = "kb11_freq_config";
inline constexpr std::array frequency_fields{
    VEXA_FREQUENCY_FIELD(frequency),
    VEXA_FREQUENCY_FIELD(gain).in_lines_of(10),
    VEXA_FREQUENCY_FIELD(offset).in_lines_of(10),
    VEXA_FREQUENCY_FIELD(tx_phase_delays),
    VEXA_FREQUENCY_FIELD(cor_phase_delays),
    VEXA_FREQUENCY_FIELD(self_col_offset).named("self_channel_offset").in_lines_of(10),
    VEXA_FREQUENCY_FIELD(mutual_offset_phase_delay),
    VEXA_FREQUENCY_FIELD(self_offset_phase_delay),
    VEXA_FREQUENCY_FIELD(mutual_gsel),
    VEXA_FREQUENCY_FIELD(self_gsel),
    VEXA_FREQUENCY_FIELD(mutual_cycle),
    VEXA_FREQUENCY_FIELD(self_cycle),
    VEXA_FREQUENCY_FIELD(self_offset_shift),
    VEXA_FREQUENCY_FIELD(signal_peaks).in_lines_of(20),
    VEXA_FREQUENCY_FIELD(nine_region_gain),
    VEXA_FREQUENCY_FIELD(actual_peak).shown_signed(),
    VEXA_FREQUENCY_FIELD(sf_shift),
    VEXA_FREQUENCY_FIELD(idle_positive_threshold).shown_signed(),
    VEXA_FREQUENCY_FIELD(idle_negative_threshold).shown_signed(),
};

}  // namespace vexa::engine::variant
