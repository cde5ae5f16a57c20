// What sets Tessell2, the engine of the VX3330, apart, as numbers and traits. Each engine's build
// finds its own variant.h first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vexa::engine::variant {

// Identity
inline constexpr char generation_name[] = "KB12";
inline constexpr uint16_t generation = 12;
inline constexpr uint16_t engine_type = 2;
inline constexpr uint16_t engine_version = 0x040E;
inline constexpr uint32_t chip_type = 2;
inline constexpr uint32_t any_chip_type = 3;  // what a file that names no chip stands for

// Limits
inline constexpr int drive_channels = 52;
inline constexpr int sense_channels = 36;
inline constexpr int sense_mask_words = 3;
inline constexpr int drive_mask_words = 4;
inline constexpr int drive_mask_bits_per_word = 16;
inline constexpr uint16_t min_scan_frequency = 125;  // 0.1 kHz

// Runtime
inline constexpr char config_file_name[] = "TL2.cfg";
inline constexpr char firmware_file_name[] = "vx3330.bin";
inline constexpr char reset_notice_text[] = "KB12 reset";
inline constexpr bool guards_control_writes = true;
inline constexpr bool ignores_host_value_message = true;
inline constexpr bool sends_panel_limits = false;
inline constexpr bool sets_frame_rates_while_stopped = false;
inline constexpr uint16_t movement_threshold_mask = 0x00FF;

// Record handler
inline constexpr bool has_chip_reset_bit = true;
inline constexpr bool has_extra_records = true;
inline constexpr bool has_idle_timeout = true;
inline constexpr bool has_gain_scan = true;
inline constexpr bool has_frequency_scan = true;
inline constexpr bool scans_when_noisy = false;
inline constexpr bool awaits_frequency_marker = true;
inline constexpr bool has_reset_aliases = false;
inline constexpr bool reset_clears_pending_test = true;
inline constexpr bool bring_up_clears_pending_test = false;
inline constexpr bool reports_mode_after_reset = false;
inline constexpr bool remembers_test_start = true;
inline constexpr bool refuses_self_test_when_busy = false;
inline constexpr bool restarts_for_tuning_when_active = false;
inline constexpr bool announces_tuning_after_bring_up = true;

// Configuration
inline constexpr int config_record_words = 30354;
inline constexpr int record_head_words = 200;
inline constexpr int record_block_words = 2005;
inline constexpr bool records_discrete_buttons = true;
inline constexpr std::array chip_type_names{"kb11", "kb09", "kb12"};  // by chip type
inline constexpr bool reports_rejected_key_path = false;
inline constexpr bool ignores_stray_chip_members = false;
inline constexpr bool accepts_plain_block = false;
inline constexpr bool checks_key_length = false;
inline constexpr bool unloads_cipher = true;

// Chip driver
inline constexpr char driver_name[] = "kb12";
inline constexpr char no_default_frequency_text[] = "couldn't find default scan freq!";
inline constexpr char no_dco_calibration_text[] = "Invalid DCO Calibration! cannot set freq.!!";
inline constexpr std::array<uint16_t, 3> chip_ids{0xA1, 0xA2, 0xA3};
// A drive channel and a sense channel that cannot both be in use.
inline constexpr std::array<std::array<int, 2>, 0> exclusive_channels{};
inline constexpr int sense_mask_bits_per_word = 10;
inline constexpr int sense_channels_per_bank = 9;
inline constexpr int first_sense_bank = 0;
inline constexpr int drive_sequence_words = 400;
inline constexpr int drive_pattern_words = 7;
inline constexpr int16_t full_waveform_gain = 255;  // 1/256
inline constexpr uint32_t dco_reference = 328;      // the frequency that counts 2048, in 0.1 kHz
inline constexpr std::optional<int> fixed_target_peak = std::nullopt;
inline constexpr bool logs_chip_id = true;
inline constexpr bool logs_dco_words = false;
inline constexpr bool falls_back_to_any_frequency = true;
inline constexpr bool adopts_fallback_frequency = true;
inline constexpr bool decodes_through_index_maps = false;
inline constexpr bool writes_channel_setting_by_word = false;
inline constexpr bool calibrates_on_normal_clock = false;
inline constexpr bool stops_to_change_rate = true;
inline constexpr bool second_frequency_is_lower = false;
inline constexpr bool hop_sets_channels_alike = false;
inline constexpr bool keeps_config_until_hop = true;
inline constexpr bool refuses_to_scan_empty_config = true;
inline constexpr bool has_test_frequency = true;
inline constexpr bool tests_keep_drive_flags = true;
inline constexpr bool announces_line_test_setup = true;
inline constexpr bool pixel_test_sets_mode_first = false;
inline constexpr bool full_pixel_setup_settles = true;

// Pipeline
inline constexpr int max_labels = 24;
inline constexpr int moment_shift = 0;  // bits dropped from each term of a blob's moments
inline constexpr bool has_esd_clamp = true;
inline constexpr bool normalises_before_baseline = false;
inline constexpr bool drops_spikes_after_filtering = false;
inline constexpr bool scan_noise_subtracts_mean = true;

// Manufacturing tests and sensor tuning
inline constexpr bool traces_measurements = false;
inline constexpr int drive_test_sign = -1;
inline constexpr bool test_frames_have_sign_of_average = true;
inline constexpr bool self_test_restarts_scan = true;
inline constexpr bool judges_pixel_grid = true;
inline constexpr bool pixel_test_has_result_report = false;
using TuningSum = float;
inline constexpr uint16_t tuning_gain_select = 3;
inline constexpr uint16_t tuning_frames_per_setting = 3;
inline constexpr uint16_t tuning_offset_setting = 15;
inline constexpr uint16_t tuning_afe_control = 0x1000;
inline constexpr uint8_t tx_phase_groups[] = {0, 12, 26, 40, 52};
inline constexpr uint8_t cor_phase_groups[] = {0, 9, 18, 27, 36};
inline constexpr uint8_t offset_phase_groups[] = {0, 18, 36};
inline constexpr int host_channel_offsets = sense_channels;
inline constexpr bool tunes_split_part = true;
inline constexpr bool tunes_on_pipeline_frames = false;
inline constexpr bool full_tuning_command_sets_kind = true;
inline constexpr bool reports_tuning_completion = true;
inline constexpr bool tuning_clears_pending_test = false;
inline constexpr bool full_tuning_keeps_unused_split_delays = true;
inline constexpr uint16_t cor_bits_during_split_sweep = 0x007F;
inline constexpr uint16_t cor_bits_after_split_sweep = 0x007F;

}  // namespace vexa::engine::variant
