// The KB14 register map. Addresses count 16-bit words.
#pragma once

#include <cstdint>

namespace vexa::engine::reg {

// Chip memory
inline constexpr uint16_t reference_frame = 0x0774;
inline constexpr uint16_t drive_sequence = 0x2000;
inline constexpr uint16_t phase_table = 0x2200;

// Scanning
inline constexpr uint16_t chip_id = 0x6000;
inline constexpr uint16_t control = 0x6001;
inline constexpr uint16_t scan_mode = 0x6003;
inline constexpr uint16_t idle_control = 0x6004;
inline constexpr uint16_t frame_period = 0x600B;
inline constexpr uint16_t idle_threshold_positive = 0x600C;
inline constexpr uint16_t idle_threshold_negative = 0x600D;
inline constexpr uint16_t idle_setting = 0x6014;
inline constexpr uint16_t frame_mode = 0x6015;
inline constexpr uint16_t run_control = 0x6016;

// Analog front end
inline constexpr uint16_t drive_enable = 0x601F;  // 2 words
inline constexpr uint16_t sense_enable = 0x6021;  // 2 words
inline constexpr uint16_t dco_control = 0x6023;   // F1, F2
inline constexpr uint16_t afe_setting = 0x6026;
inline constexpr uint16_t afe_control = 0x6027;  // reads as the calibration status
inline constexpr uint16_t channel_address = 0x6029;
inline constexpr uint16_t channel_value = 0x602A;
inline constexpr uint16_t frame_buffers = 0x602C;  // 3 words
inline constexpr uint16_t scan_setting = 0x602F;
inline constexpr uint16_t tx_phase = 0x6031;  // 4 words
inline constexpr uint16_t split_offset_phase = 0x6035;
inline constexpr uint16_t cycle_length = 0x6036;
inline constexpr uint16_t split_control = 0x6038;
inline constexpr uint16_t cor_phase = 0x6039;  // 4 words
inline constexpr uint16_t cycle_scale = 0x603D;
inline constexpr uint16_t clock_control = 0x6040;
inline constexpr uint16_t dco_count = 0x6044;
inline constexpr uint16_t calibration_words = 0x6080;  // 20 words
inline constexpr uint16_t frequency_ratio = 0x60AC;

}  // namespace vexa::engine::reg
