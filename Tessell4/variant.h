// What sets Tessell4, the engine of the NR50, apart, as numbers and traits. Each engine's build
// finds its own variant.h first.
#pragma once

#include <cstdint>

namespace vexa::engine::variant {

// Identity
inline constexpr char generation_name[] = "KB14";
inline constexpr uint16_t generation = 13;
inline constexpr uint16_t engine_type = 4;
inline constexpr uint16_t engine_version = 0x0100;
inline constexpr uint32_t chip_type = 3;
inline constexpr uint32_t any_chip_type = 4;  // what a file that names no chip stands for

// Limits
inline constexpr int drive_channels = 30;
inline constexpr int sense_channels = 22;
inline constexpr int sense_mask_words = 2;
inline constexpr int drive_mask_words = 2;
inline constexpr int drive_mask_bits_per_word = 15;
inline constexpr uint16_t min_scan_frequency = 125;  // 0.1 kHz

// Runtime
inline constexpr char config_file_name[] = "TL4.cfg";
inline constexpr char reset_notice_text[] = "KB12 reset";
inline constexpr bool guards_control_writes = true;
inline constexpr bool ignores_host_value_message = true;
inline constexpr bool sends_panel_limits = true;
inline constexpr bool sets_frame_rates_while_stopped = false;
inline constexpr uint16_t movement_threshold_mask = 0xFFFF;

// Record handler
inline constexpr bool has_chip_reset_bit = true;
inline constexpr bool has_extra_records = false;
inline constexpr bool has_idle_timeout = false;
inline constexpr bool has_gain_scan = true;
inline constexpr bool has_frequency_scan = false;
inline constexpr bool scans_when_noisy = false;
inline constexpr bool awaits_frequency_marker = false;
inline constexpr bool has_reset_aliases = true;
inline constexpr bool reset_clears_pending_test = false;
inline constexpr bool bring_up_clears_pending_test = true;
inline constexpr bool reports_mode_after_reset = false;
inline constexpr bool remembers_test_start = false;
inline constexpr bool refuses_self_test_when_busy = false;
inline constexpr bool restarts_for_tuning_when_active = false;
inline constexpr bool announces_tuning_after_bring_up = true;

// Configuration
inline constexpr int config_record_words = 12110;
inline constexpr int record_head_words = 164;
inline constexpr int record_block_words = 729;
inline constexpr bool records_discrete_buttons = true;

// Chip driver

// Pipeline

// Manufacturing tests and sensor tuning

}  // namespace vexa::engine::variant
