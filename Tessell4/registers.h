// The KB14 register map. Addresses count 16-bit words.
#pragma once

#include "Tessell2/chip/register_values.h"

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
// F1 is at 0x6023 and F2 at 0x6024.
inline constexpr uint16_t dco_control = 0x6023;   // F1, F2
inline constexpr uint16_t afe_setting = 0x6026;
// A read does not return what was last written, so single bits cannot be changed by reading,
// altering and writing back.
inline constexpr uint16_t afe_control = 0x6027;      // reads as the calibration status
inline constexpr uint16_t channel_setting = 0x6029;  // address, value
// Takes 0x602C to 0x602E, right up to scan_setting. reg_value::frame_buffers has one value for
// each word.
inline constexpr uint16_t frame_buffers = 0x602C;    // 3 words
inline constexpr uint16_t scan_setting = 0x602F;
inline constexpr uint16_t tx_phase = 0x6031;  // 4 words
inline constexpr uint16_t split_offset_phase = 0x6035;
inline constexpr uint16_t cycle_length = 0x6036;
inline constexpr uint16_t split_control = 0x6038;
// Takes 0x6039 to 0x603C, so a fifth word would land in cycle_scale.
inline constexpr uint16_t cor_phase = 0x6039;  // 4 words
inline constexpr uint16_t cycle_scale = 0x603D;
inline constexpr uint16_t clock_control = 0x6040;
inline constexpr uint16_t dco_count = 0x6044;
// Ends at 0x6093.
inline constexpr uint16_t calibration_words = 0x6080;  // 20 words
inline constexpr uint16_t frequency_ratio = 0x60AC;

}  // namespace vexa::engine::reg

namespace vexa::engine::reg_value {

inline constexpr uint16_t scan_mode_active = 0x20;
inline constexpr uint16_t scan_mode_idle = 0x40;
// The value, while reg::scan_setting is the address. Both are plain uint16_t, so the compiler does
// not notice if they are swapped.
inline constexpr uint16_t scan_setting = 1;
inline constexpr uint16_t control_status_bits = 0x0040;

inline constexpr uint16_t afe_setting = 0;
inline constexpr uint16_t afe_dco_measurement = 0x4E00;
inline constexpr uint16_t afe_calibration = 0x1002;
inline constexpr uint16_t afe_scanning = 0;
inline constexpr uint16_t dco_measurement_setting = 0x0050;
inline constexpr uint16_t front_end_setting = 0x0006;
// Empty braces set both words to 0. The two entries match the two words at reg::drive_enable.
inline constexpr std::array<uint16_t, 2> drive_enable_flags{};
inline constexpr std::array<uint16_t, 2> sense_enable_flags{0x2000, 0};

// The three frame buffers, as the chip is told them and as the board reads them.
inline constexpr std::array<uint16_t, 3> frame_buffers{0x0000, 0x03BA, 0x0774};
// This chip needs no conversion between the two views. The buffers start 954 words apart, at 0,
// 954 and 1908, and the last is the address that reg::reference_frame also holds, so the two have
// to change together.
inline constexpr std::array<uint16_t, 3> frame_addresses = frame_buffers;

// Pairs of address and value. The unqualified names are the values, since lookup from this
// namespace does not reach into reg, where the addresses have the same names.
inline constexpr std::array<RegisterWrite, 2> idle_detection{{
    {reg::idle_threshold_positive, idle_threshold_positive},
    {reg::idle_threshold_negative, idle_threshold_negative},
}};

}  // namespace vexa::engine::reg_value

namespace vexa::engine::setting_address {

inline constexpr uint16_t all_channels = 0x0100;

}  // namespace vexa::engine::setting_address
