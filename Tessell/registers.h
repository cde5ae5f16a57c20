// The KB11 register map. Addresses count 16-bit words.
#pragma once

#include <cstdint>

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
inline constexpr uint16_t afe_control = 0x3019;      // reads as the calibration status
inline constexpr uint16_t channel_setting = 0x301B;  // address, value
inline constexpr uint16_t frame_buffers = 0x301D;    // 3 words
inline constexpr uint16_t scan_setting = 0x3020;
inline constexpr uint16_t tx_phase = 0x3021;  // 4 words
inline constexpr uint16_t cycle_length = 0x3025;
inline constexpr uint16_t cor_phase = 0x3027;  // 4 words
inline constexpr uint16_t cycle_scale = 0x302B;
inline constexpr uint16_t unlock = 0x302D;
inline constexpr uint16_t clock_control = 0x302E;
inline constexpr uint16_t dco_count = 0x3031;
inline constexpr uint16_t calibration_words = 0x3200;  // 20 words

}  // namespace vexa::engine::reg
