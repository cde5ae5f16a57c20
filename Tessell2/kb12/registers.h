// The KB12 register map. Addresses count 16-bit words.
#pragma once

#include "Tessell2/chip/register_values.h"

namespace vexa::engine::reg {

// Chip memory
inline constexpr uint16_t gsm_result = 0x0895;
// This is also the last address in reg_value::frame_buffers, so the reference frame and the third
// buffer share the same memory.
inline constexpr uint16_t reference_frame = 0x1834;
// The sequence has 0x200 = 512 words before phase_table begins; the 400 of
// variant::drive_sequence_words end at 0x2190.
inline constexpr uint16_t drive_sequence = 0x2000;
inline constexpr uint16_t phase_table = 0x2200;
// The firmware's 16384 bytes take 8192 words, 0x3000 to 0x4FFF, which ends below the registers at
// 0x6000.
inline constexpr uint16_t program_memory = 0x3000;

// Scanning
inline constexpr uint16_t chip_id = 0x6000;
inline constexpr uint16_t control = 0x6001;
inline constexpr uint16_t scan_mode = 0x6003;
inline constexpr uint16_t idle_control = 0x6004;
inline constexpr uint16_t gsm_test = 0x6005;
inline constexpr uint16_t frame_period = 0x6007;
inline constexpr uint16_t idle_threshold_positive = 0x6008;
inline constexpr uint16_t idle_threshold_negative = 0x6009;
inline constexpr uint16_t idle_limit_positive = 0x600E;
inline constexpr uint16_t idle_limit_negative = 0x600F;
inline constexpr uint16_t idle_setting = 0x6010;
inline constexpr uint16_t frame_mode = 0x6011;
inline constexpr uint16_t run_control = 0x6012;
inline constexpr uint16_t hsync_setting = 0x6017;
inline constexpr uint16_t hsync_limit_1 = 0x6018;
inline constexpr uint16_t hsync_limit_2 = 0x6019;

// Analog front end
inline constexpr uint16_t drive_enable = 0x601B;  // 4 words
// The two masks lie back to back: 0x601B + 4 = 0x601F, and 0x601F + 3 = 0x6022, where dco_control
// begins. A longer mask written in one run would reach into the next register.
inline constexpr uint16_t sense_enable = 0x601F;  // 3 words
inline constexpr uint16_t dco_control = 0x6022;   // F1, F2
inline constexpr uint16_t afe_setting = 0x6025;
// The bring-up tests bit 0 of this status after a DCO measurement and bit 1 after the AFE
// calibration.
inline constexpr uint16_t afe_control = 0x6026;      // reads as the calibration status
inline constexpr uint16_t channel_setting = 0x6028;  // address, value
inline constexpr uint16_t frame_buffers = 0x602A;    // 3 words
inline constexpr uint16_t scan_setting = 0x602D;
// One word for each of the four groups in variant::tx_phase_groups; the next register, 0x6033,
// follows directly.
inline constexpr uint16_t tx_phase = 0x602F;  // 4 words
inline constexpr uint16_t split_offset_phase = 0x6033;
inline constexpr uint16_t cycle_length = 0x6034;
inline constexpr uint16_t split_control = 0x6036;
inline constexpr uint16_t cor_phase = 0x6037;  // 4 words
inline constexpr uint16_t cycle_scale = 0x603B;
inline constexpr uint16_t clock_control = 0x603E;
// Holds half the count that the driver works with; take_dco_count doubles what it reads here.
inline constexpr uint16_t dco_count = 0x6042;
inline constexpr uint16_t vxc_enable = 0x6045;
inline constexpr uint16_t calibration_words = 0x6080;  // 20 words
inline constexpr uint16_t frequency_ratio = 0x60C8;

}  // namespace vexa::engine::reg

namespace vexa::engine::reg_value {

inline constexpr uint16_t scan_mode_active = 0x20;
inline constexpr uint16_t scan_mode_idle = 0x40;
inline constexpr uint16_t scan_setting = 1;
inline constexpr uint16_t run_restart_in_frequency_scan = 0x81;
inline constexpr uint16_t control_status_bits = 0x01C0;
inline constexpr uint16_t frame_mode_hsync = 9;
inline constexpr uint16_t hsync_limit = 0x7FFF;
inline constexpr uint16_t gsm_test_start = 0x1F;

inline constexpr uint16_t afe_setting = 0;
inline constexpr uint16_t afe_dco_measurement = 0x4E00;
inline constexpr uint16_t afe_calibration = 0x1002;
inline constexpr uint16_t afe_scanning = 0;
inline constexpr uint16_t dco_measurement_setting = 0x0030;
inline constexpr uint16_t front_end_setting = 0x000A;
// The 52 drive channels fill three words of 16 bits and four bits of the fourth, so the flag
// shares its word with channels 48 to 51.
inline constexpr std::array<uint16_t, 4> drive_enable_flags{0, 0, 0, 0x2000};
inline constexpr std::array<uint16_t, 3> sense_enable_flags{};

// The three frame buffers, as the chip is told them and as the board reads them.
inline constexpr std::array<uint16_t, 3> frame_buffers{0x089C, 0x1068, 0x1834};
// The buffers start 0x7CC = 1996 words apart, which leaves room for a full frame of 52 x 36 = 1872
// samples of one word each.
inline constexpr std::array<uint16_t, 3> frame_addresses = frame_buffers;

// In each pair the name with reg:: is the address, and the bare name is the value, which lookup
// finds outside reg. The addresses are not contiguous (0x6009 is followed by 0x600E), so each
// value needs its own address.
inline constexpr std::array<RegisterWrite, 4> idle_detection{{
    {reg::idle_threshold_positive, idle_threshold_positive},
    {reg::idle_threshold_negative, idle_threshold_negative},
    {reg::idle_limit_positive, idle_limit_positive},
    {reg::idle_limit_negative, idle_limit_negative},
}};

}  // namespace vexa::engine::reg_value

namespace vexa::engine::setting_address {

inline constexpr uint16_t all_channels = 0x0100;

}  // namespace vexa::engine::setting_address
