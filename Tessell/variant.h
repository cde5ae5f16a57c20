// What sets Tessell, the engine of the VX3310, apart, as numbers and traits.
// Tessell2/kb12/variant.h explains the names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vexa::engine::variant {

// ---- Identity ----

inline constexpr char generation_name[] = "KB11";
inline constexpr uint16_t generation = 11;
inline constexpr uint16_t engine_type = 1;
inline constexpr uint16_t engine_version = 0x040A;
inline constexpr uint32_t chip_type = 0;
inline constexpr uint32_t any_chip_type = 2;

// ---- Limits ----

inline constexpr int drive_channels = 32;
inline constexpr int sense_channels = 20;
inline constexpr int sense_mask_words = 2;
inline constexpr int drive_mask_words = 3;
inline constexpr int drive_mask_bits_per_word = 16;
inline constexpr uint16_t min_scan_frequency = 500;  // 0.1 kHz

// ---- Runtime ----

inline constexpr char config_file_name[] = "TL.cfg";
inline constexpr char reset_notice_text[] = "KB11 reset";
inline constexpr bool guards_control_writes = false;
inline constexpr bool ignores_host_value_message = false;
inline constexpr bool sends_panel_limits = false;
inline constexpr bool sets_frame_rates_while_stopped = true;
inline constexpr uint16_t movement_threshold_mask = 0x00FF;

// ---- Record handler ----

inline constexpr bool has_chip_reset_bit = false;
inline constexpr bool has_extra_records = false;
inline constexpr bool has_idle_timeout = true;
inline constexpr bool has_gain_scan = false;
inline constexpr bool has_frequency_scan = true;
inline constexpr bool scans_when_noisy = true;
inline constexpr bool awaits_frequency_marker = true;
inline constexpr bool has_reset_aliases = true;
inline constexpr bool reset_clears_pending_test = true;
inline constexpr bool bring_up_clears_pending_test = false;
inline constexpr bool reports_mode_after_reset = true;
inline constexpr bool remembers_test_start = true;
inline constexpr bool refuses_self_test_when_busy = true;
inline constexpr bool restarts_for_tuning_when_active = true;
inline constexpr bool announces_tuning_after_bring_up = false;

// ---- Configuration ----

inline constexpr int config_record_words = 10448;
inline constexpr int record_head_words = 156;
inline constexpr int record_block_words = 720;
inline constexpr bool records_discrete_buttons = false;
inline constexpr std::array chip_type_names{"kb11", "kb09"};
inline constexpr bool reports_rejected_key_path = true;
inline constexpr bool ignores_stray_chip_members = true;
inline constexpr bool accepts_plain_block = true;
inline constexpr bool checks_key_length = true;
inline constexpr bool unloads_cipher = false;

// ---- Chip driver ----

inline constexpr char driver_name[] = "kb11";
inline constexpr char no_default_frequency_text[] = "couldn't find default scan freq!";
inline constexpr std::array<uint16_t, 2> chip_ids{0x91, 0x92};
inline constexpr std::array<std::array<int, 2>, 2> exclusive_channels{{{15, 9}, {16, 10}}};
inline constexpr int sense_mask_bits_per_word = 10;
inline constexpr int sense_channels_per_bank = 10;
inline constexpr int first_sense_bank = 0;
inline constexpr int drive_sequence_words = 128;
inline constexpr int drive_pattern_words = 4;
inline constexpr int16_t full_waveform_gain = 256;  // 1/256
inline constexpr uint32_t dco_reference = 328;
inline constexpr std::optional<int> fixed_target_peak = 1500;
inline constexpr bool logs_chip_id = false;
inline constexpr bool logs_dco_words = true;
inline constexpr bool falls_back_to_any_frequency = false;
inline constexpr bool adopts_fallback_frequency = false;
inline constexpr bool marks_missing_scan_config = false;
inline constexpr bool decodes_through_index_maps = true;
inline constexpr bool writes_channel_setting_by_word = false;
inline constexpr bool calibrates_on_normal_clock = true;
inline constexpr bool stops_to_change_rate = false;
inline constexpr bool hop_sets_channels_alike = true;
inline constexpr bool keeps_config_until_hop = false;
inline constexpr bool keeps_dco_words_for_bad_frequency = true;
inline constexpr bool refuses_to_scan_empty_config = false;
inline constexpr bool has_test_frequency = false;
inline constexpr bool tests_keep_drive_flags = false;
inline constexpr bool announces_line_test_setup = true;
inline constexpr bool pixel_test_sets_mode_first = true;
inline constexpr bool full_pixel_setup_settles = true;

// ---- Pipeline ----

inline constexpr int max_labels = 24;
inline constexpr int moment_shift = 1;
inline constexpr bool has_esd_clamp = false;
inline constexpr bool normalises_before_baseline = true;
inline constexpr bool drops_spikes_after_filtering = true;
inline constexpr bool scan_noise_subtracts_mean = false;

// ---- Manufacturing tests and sensor tuning ----

inline constexpr bool traces_measurements = true;
inline constexpr int drive_test_sign = +1;
inline constexpr bool test_frames_have_sign_of_average = true;
inline constexpr bool self_test_restarts_scan = true;
inline constexpr bool judges_pixel_grid = false;
inline constexpr bool pixel_test_has_result_report = false;
using TuningSum = float;
inline constexpr uint16_t tuning_gain_select = 3;
inline constexpr uint16_t tuning_frames_per_setting = 3;
inline constexpr uint16_t tuning_offset_setting = 15;
inline constexpr uint16_t tuning_afe_control = 0x2000;
inline constexpr uint8_t tx_phase_groups[] = {0, 8, 16, 24, 32};
inline constexpr uint8_t cor_phase_groups[] = {0, 5, 10, 15, 20};
inline constexpr uint8_t offset_phase_groups[] = {0, 10, 20};
inline constexpr int host_channel_offsets = 1;
inline constexpr bool tunes_split_part = false;
inline constexpr bool tunes_on_pipeline_frames = true;
inline constexpr bool full_tuning_command_sets_kind = true;
inline constexpr bool reports_tuning_completion = false;
inline constexpr bool tuning_clears_pending_test = true;

}  // namespace vexa::engine::variant
