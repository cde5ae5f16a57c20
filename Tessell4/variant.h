// What sets Tessell4, the engine of the NR50, apart, as numbers and traits.
// Tessell2/kb12/variant.h explains the names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vexa::engine::variant {

// ---- Identity ----

inline constexpr char generation_name[] = "KB14";
inline constexpr uint16_t generation = 13;
inline constexpr uint16_t engine_type = 4;
inline constexpr uint16_t engine_version = 0x0100;
inline constexpr uint32_t chip_type = 3;
inline constexpr uint32_t any_chip_type = 4;

// ---- Limits ----

inline constexpr int drive_channels = 30;
inline constexpr int sense_channels = 22;
inline constexpr int sense_mask_words = 2;
inline constexpr int drive_mask_words = 2;
inline constexpr int drive_mask_bits_per_word = 15;
inline constexpr uint16_t min_scan_frequency = 125;  // 0.1 kHz

// ---- Runtime ----

inline constexpr char config_file_name[] = "TL4.cfg";
inline constexpr char reset_notice_text[] = "KB12 reset";
inline constexpr bool guards_control_writes = true;
inline constexpr bool ignores_host_value_message = true;
inline constexpr bool sends_panel_limits = true;
inline constexpr bool sets_frame_rates_while_stopped = false;
inline constexpr uint16_t movement_threshold_mask = 0xFFFF;

// ---- Record handler ----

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

// ---- Configuration ----

inline constexpr int config_record_words = 12110;
inline constexpr int record_head_words = 164;
inline constexpr int record_block_words = 729;
inline constexpr bool records_discrete_buttons = true;

// ---- Chip driver ----

inline constexpr char driver_name[] = "kb14";
inline constexpr char no_default_frequency_text[] = "couldn't find default scan freq.";
inline constexpr char no_dco_calibration_text[] = "DCO calibration failed!";
inline constexpr std::array<uint16_t, 2> chip_ids{0xB1, 0xB2};
inline constexpr std::array<std::array<int, 2>, 0> exclusive_channels{};
inline constexpr int sense_mask_bits_per_word = 11;
inline constexpr int sense_channels_per_bank = 11;
inline constexpr int first_sense_bank = 1;
inline constexpr int drive_sequence_words = 400;
inline constexpr int drive_pattern_words = 7;
inline constexpr int16_t full_waveform_gain = 255;  // 1/256
inline constexpr uint32_t dco_reference = 320;
inline constexpr std::optional<int> fixed_target_peak = std::nullopt;
inline constexpr bool logs_chip_id = true;
inline constexpr bool logs_dco_words = false;
inline constexpr bool falls_back_to_any_frequency = true;
inline constexpr bool adopts_fallback_frequency = false;
inline constexpr bool marks_missing_scan_config = true;
inline constexpr bool decodes_through_index_maps = false;
inline constexpr bool writes_channel_setting_by_word = true;
inline constexpr bool calibrates_on_normal_clock = false;
inline constexpr bool stops_to_change_rate = true;
inline constexpr bool second_frequency_is_lower = true;
inline constexpr bool keeps_dco_words_for_bad_frequency = false;
inline constexpr bool hop_sets_channels_alike = false;
inline constexpr bool has_test_frequency = true;
inline constexpr bool tests_keep_drive_flags = true;
inline constexpr bool announces_line_test_setup = false;
inline constexpr bool pixel_test_sets_mode_first = false;
inline constexpr bool full_pixel_setup_settles = false;

// ---- Pipeline ----

inline constexpr int max_labels = 40;
inline constexpr int moment_shift = 1;
inline constexpr bool has_esd_clamp = false;
inline constexpr bool normalises_before_baseline = false;
inline constexpr bool drops_spikes_after_filtering = false;
inline constexpr bool scan_noise_subtracts_mean = true;

// ---- Manufacturing tests and sensor tuning ----

inline constexpr bool traces_measurements = false;
inline constexpr int drive_test_sign = -1;
inline constexpr bool test_frames_have_sign_of_average = false;
inline constexpr bool self_test_restarts_scan = false;
inline constexpr bool judges_pixel_grid = true;
inline constexpr bool pixel_test_has_result_report = true;
using TuningSum = int32_t;
inline constexpr uint16_t tuning_gain_select = 1;
inline constexpr uint16_t tuning_frames_per_setting = 1;
inline constexpr uint16_t tuning_offset_setting = 7;
inline constexpr uint16_t tuning_afe_control = 0x1000;
inline constexpr uint8_t tx_phase_groups[] = {0, 12, 15, 23, 30};
inline constexpr uint8_t cor_phase_groups[] = {0, 6, 11, 16, 22};
inline constexpr uint8_t offset_phase_groups[] = {0, 11, 22};
inline constexpr int host_channel_offsets = sense_channels;
inline constexpr bool tunes_split_part = true;
inline constexpr bool tunes_on_pipeline_frames = false;
inline constexpr bool full_tuning_command_sets_kind = false;
inline constexpr bool reports_tuning_completion = true;
inline constexpr bool tuning_clears_pending_test = false;
inline constexpr bool full_tuning_keeps_unused_split_delays = false;
inline constexpr uint16_t cor_bits_during_split_sweep = 0x0000;
inline constexpr uint16_t cor_bits_after_split_sweep = 0x80FF;

}  // namespace vexa::engine::variant
