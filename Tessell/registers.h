// The KB11 register map. Addresses count 16-bit words.
#pragma once

#include "Tessell2/chip/register_values.h"

namespace vexa::engine::reg {

// Chip memory
inline constexpr uint16_t reference_frame = 0x1540;
inline constexpr uint16_t phase_table = 0x2000;
inline constexpr uint16_t second_phase_table = 0x2020;
inline constexpr uint16_t drive_sequence = 0x2040;

// Scanning
inline constexpr uint16_t chip_id = 0x3000;
inline constexpr uint16_t control = 0x3001;
inline constexpr uint16_t scan_mode = 0x3003;
inline constexpr uint16_t idle_control = 0x3004;
inline constexpr uint16_t frame_period = 0x3005;
inline constexpr uint16_t idle_threshold_positive = 0x3006;
inline constexpr uint16_t idle_threshold_negative = 0x3007;
inline constexpr uint16_t idle_limit_positive = 0x300C;
inline constexpr uint16_t idle_limit_negative = 0x300D;
inline constexpr uint16_t idle_setting = 0x300E;
inline constexpr uint16_t frame_mode = 0x300F;
inline constexpr uint16_t run_control = 0x3010;

// Analog front end
inline constexpr uint16_t drive_enable = 0x3011;  // 3 words
inline constexpr uint16_t sense_enable = 0x3014;  // 2 words
inline constexpr uint16_t dco_control = 0x3016;   // DCOCTL0, DCOCTL1
inline constexpr uint16_t afe_setting = 0x3018;
inline constexpr uint16_t afe_control = 0x3019;  // reads as the calibration status
inline constexpr uint16_t second_afe_setting = 0x301A;
inline constexpr uint16_t channel_setting = 0x301B;  // address, value
inline constexpr uint16_t frame_buffers = 0x301D;    // 3 words
inline constexpr uint16_t scan_setting = 0x3020;
inline constexpr uint16_t tx_phase = 0x3021;  // 4 words
inline constexpr uint16_t cycle_length = 0x3025;
inline constexpr uint16_t second_cycle_length = 0x3026;
inline constexpr uint16_t cor_phase = 0x3027;  // 4 words
inline constexpr uint16_t cycle_scale = 0x302B;
inline constexpr uint16_t second_cycle_scale = 0x302C;
inline constexpr uint16_t unlock = 0x302D;
inline constexpr uint16_t clock_control = 0x302E;
inline constexpr uint16_t dco_calibration = 0x302F;  // 1 while it lasts
inline constexpr uint16_t dco_count = 0x3031;
inline constexpr uint16_t calibration_words = 0x3200;  // 20 words
inline constexpr uint16_t channel_trims = 0x3280;      // 20 words

}  // namespace vexa::engine::reg

namespace vexa::engine::reg_value {

inline constexpr uint16_t scan_mode_active = 0x40;
inline constexpr uint16_t scan_mode_idle = 0x20;
inline constexpr uint16_t scan_setting = 16;
inline constexpr uint16_t run_restart_in_frequency_scan = run_start;
inline constexpr uint16_t control_status_bits = 0x01C0;

inline constexpr uint16_t afe_setting = 1;
inline constexpr uint16_t afe_dco_measurement = 0x8E00;
inline constexpr uint16_t afe_calibration = 0x2002;
inline constexpr uint16_t afe_scanning = 0x2000;
inline constexpr uint16_t dco_measurement_setting = 0x0050;
inline constexpr uint16_t front_end_setting = 0x000A;

// Written once, at the end of the bring-up.
inline constexpr uint16_t second_cycle_length = 4064;
inline constexpr uint16_t second_cycle_scale = 499;
inline constexpr uint16_t channel_trim = 0xFFF9;
inline constexpr uint16_t second_afe_setting = 1;
inline constexpr uint16_t all_channels_second_setting = 0x01FF;
inline constexpr uint16_t second_front_end_setting = 0x1804;
inline constexpr std::array<uint16_t, 3> drive_enable_flags{0, 0, 0x2000};
inline constexpr std::array<uint16_t, 2> sense_enable_flags{};

// The three frame buffers, as the chip is told them and as the board reads them.
inline constexpr std::array<uint16_t, 3> frame_buffers{0x0000, 0x02A0, 0x0540};
inline constexpr std::array<uint16_t, 3> frame_addresses{0x1000, 0x12A0, 0x1540};

inline constexpr std::array<RegisterWrite, 4> idle_detection{{
    {reg::idle_threshold_positive, idle_threshold_positive},
    {reg::idle_threshold_negative, idle_threshold_negative},
    {reg::idle_limit_positive, idle_limit_positive},
    {reg::idle_limit_negative, idle_limit_negative},
}};

}  // namespace vexa::engine::reg_value

namespace vexa::engine::setting_address {

inline constexpr uint16_t second_front_end = 0x0034;
inline constexpr uint16_t all_channels = 0x0080;
inline constexpr uint16_t all_channels_second = 0x0081;

}  // namespace vexa::engine::setting_address
