// What sets Tessell2, the engine of the VX3330, apart, as numbers and traits. Each engine's build
// finds its own variant.h first. This one has every name, and explains them for all engines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vexa::engine::variant {

// ---- Identity ----

inline constexpr char generation_name[] = "KB12";

// With engine_type, what Tessell_CheckTLCompatibility accepts.
inline constexpr uint16_t generation = 12;
inline constexpr uint16_t engine_type = 2;

inline constexpr uint16_t engine_version = 0x040E;
inline constexpr uint32_t chip_type = 2;      // this chip's number in a configuration
inline constexpr uint32_t any_chip_type = 3;  // what a file that names no chip stands for

// ---- Limits ----

inline constexpr int drive_channels = 52;
inline constexpr int sense_channels = 36;
inline constexpr int sense_mask_words = 3;
inline constexpr int drive_mask_words = 4;
inline constexpr int drive_mask_bits_per_word = 16;
inline constexpr uint16_t min_scan_frequency = 125;  // 0.1 kHz

// ---- Runtime ----

inline constexpr char config_file_name[] = "TL2.cfg";
inline constexpr char firmware_file_name[] = "vx3330.bin";
inline constexpr char reset_notice_text[] = "KB12 reset";

// Stopping the scan, or clearing the control register, also writes its present value back to it.
inline constexpr bool guards_control_writes = true;

inline constexpr bool ignores_host_value_message = true;  // or else refuses it
inline constexpr bool sends_panel_limits = false;  // tells the board the chip's channel counts
inline constexpr bool sets_frame_rates_while_stopped = false;  // or else refuses the command then
inline constexpr uint16_t movement_threshold_mask = 0x00FF;    // of Threshold_Movement1

// ---- Record handler ----

inline constexpr bool has_chip_reset_bit = true;  // a frame's status can start a bring-up
inline constexpr bool has_extra_records = true;   // defines the two functions of machine/states.h
inline constexpr bool has_idle_timeout = true;    // goes idle by itself
inline constexpr bool has_gain_scan = true;
inline constexpr bool has_frequency_scan = true;
inline constexpr bool scans_when_noisy = false;  // lasting noise starts the frequency scan

// After a change of frequency, no frame becomes the baseline until the marker is back.
inline constexpr bool awaits_frequency_marker = true;

// On the ring, the ids of the reset and of the status query mean chip_reset too.
inline constexpr bool has_reset_aliases = false;

inline constexpr bool reset_clears_pending_test = true;
inline constexpr bool bring_up_clears_pending_test = false;
inline constexpr bool reports_mode_after_reset = false;

// A test that is asked for while none can start begins in the next state that allows it.
inline constexpr bool remembers_test_start = true;

inline constexpr bool refuses_self_test_when_busy = false;

// A pending tuning request starts a bring-up in the active state, as it always does in idle.
inline constexpr bool restarts_for_tuning_when_active = false;

inline constexpr bool announces_tuning_after_bring_up = true;  // in a debug line

// ---- Configuration ----

inline constexpr int config_record_words = 30354;  // its capacity
inline constexpr int record_head_words = 200;
inline constexpr int record_block_words = 2005;  // for each frequency configuration
inline constexpr bool records_discrete_buttons = true;
inline constexpr std::array chip_type_names{"kb11", "kb09", "kb12"};  // by chip type
inline constexpr bool reports_rejected_key_path = false;              // in debug lines

// "key.member = value" in the chip section counts as "key = value", or else is rejected.
inline constexpr bool ignores_stray_chip_members = false;

inline constexpr bool accepts_plain_block = false;  // one that is base64 but not enciphered
inline constexpr bool checks_key_length = false;    // refuses a key whose length is an error code
inline constexpr bool unloads_cipher = true;  // or else SealLib stays for the life of the process

// ---- Chip driver ----

inline constexpr char driver_name[] = "kb12";  // in debug lines
inline constexpr char no_default_frequency_text[] = "couldn't find default scan freq!";
inline constexpr char no_dco_calibration_text[] = "Invalid DCO Calibration! cannot set freq.!!";
inline constexpr std::array<uint16_t, 3> chip_ids{0xA1, 0xA2, 0xA3};

// A drive channel and a sense channel that cannot both be in use.
inline constexpr std::array<std::array<int, 2>, 0> exclusive_channels{};

inline constexpr int sense_mask_bits_per_word = 10;
inline constexpr int sense_channels_per_bank = 9;  // behind reg::channel_setting
inline constexpr int first_sense_bank = 0;
inline constexpr int drive_sequence_words = 400;
inline constexpr int drive_pattern_words = 7;       // that the drive test fills with its pattern
inline constexpr int16_t full_waveform_gain = 255;  // 1/256
inline constexpr uint32_t dco_reference = 328;      // the frequency that counts 2048, in 0.1 kHz

// What normalisation brings each signal peak to, if not to actual_peak.
inline constexpr std::optional<int> fixed_target_peak = std::nullopt;

inline constexpr bool logs_chip_id = true;
inline constexpr bool logs_dco_words = false;

// Without a configuration for DefaultScanFrequency, the first that is not empty serves; and its
// frequency then becomes DefaultScanFrequency, if it is adopted.
inline constexpr bool falls_back_to_any_frequency = true;
inline constexpr bool adopts_fallback_frequency = true;

// Without a scan configuration, current_freq_config_index is 255, or else 0.
inline constexpr bool marks_missing_scan_config = true;

// Frames come in the order of the channels, not in that of the panel's lines.
inline constexpr bool decodes_through_index_maps = false;

inline constexpr bool writes_channel_setting_by_word = false;  // address and value apart
inline constexpr bool calibrates_on_normal_clock = false;  // selects it before the AFE calibration
inline constexpr bool stops_to_change_rate = true;         // the frame rate

// F2F1_Percentage is in kHz below the first frequency, not in percent above it.
inline constexpr bool second_frequency_is_lower = false;

// A frequency that the chip cannot take leaves the DCO words as they were, and fails no message.
inline constexpr bool keeps_dco_words_for_bad_frequency = false;

// A hop gives every sense channel the gain and the offset of the first.
inline constexpr bool hop_sets_channels_alike = false;

// After a frequency scan the configuration in use stays current, or else the best one is at once.
inline constexpr bool keeps_config_until_hop = true;

inline constexpr bool refuses_to_scan_empty_config = true;
inline constexpr bool has_test_frequency = true;      // the tests scan at man_test_frequency
inline constexpr bool tests_keep_drive_flags = true;  // those of reg_value::drive_enable_flags

// The log tells when a set-up of the drive or sense test starts, not whether it was a full one.
inline constexpr bool announces_line_test_setup = true;

// The full set-up of the pixel test begins with the scan mode, or else ends with it.
inline constexpr bool pixel_test_sets_mode_first = false;

inline constexpr bool full_pixel_setup_settles = true;  // ends in a delay, as the short one does

// ---- Pipeline ----

inline constexpr int max_labels = 24;
inline constexpr int moment_shift = 0;       // bits dropped from each term of a blob's moments
inline constexpr bool has_esd_clamp = true;  // drops the pixels above esd_pixel_thd
inline constexpr bool normalises_before_baseline = false;
inline constexpr bool drops_spikes_after_filtering = false;
inline constexpr bool scan_noise_subtracts_mean = true;  // a variance, or else a mean square

// ---- Manufacturing tests and sensor tuning ----

inline constexpr bool traces_measurements = false;  // a debug line for each step
inline constexpr int drive_test_sign = -1;          // with which its samples are averaged

// A single test's frames are reported with the sign that they are averaged with.
inline constexpr bool test_frames_have_sign_of_average = true;

// The full self test starts the scan again after each frame of its drive and sense tests.
inline constexpr bool self_test_restarts_scan = true;

// The pixel test is judged by squares of four pixels, or else as the other tests are.
inline constexpr bool judges_pixel_grid = true;

// A single pixel pass ends in a result report, or else in its average as one more frame.
inline constexpr bool pixel_test_has_result_report = false;

using TuningSum = float;  // in which a sweep averages

// What the chip scans with in a tuning, until a command changes it.
inline constexpr uint16_t tuning_gain_select = 3;
inline constexpr uint16_t tuning_frames_per_setting = 3;
inline constexpr uint16_t tuning_offset_setting = 15;

inline constexpr uint16_t tuning_afe_control = 0x1000;  // beside the gain select

// The first channel of each group, then the end of the last one.
inline constexpr uint8_t tx_phase_groups[] = {0, 12, 26, 40, 52};
inline constexpr uint8_t cor_phase_groups[] = {0, 9, 18, 27, 36};
inline constexpr uint8_t offset_phase_groups[] = {0, 18, 36};

// How many channel offsets the host's own settings hold.
inline constexpr int host_channel_offsets = sense_channels;

inline constexpr bool tunes_split_part = true;

// Tuning measures what the pipeline's first stage gives, or else the frame as it is decoded.
inline constexpr bool tunes_on_pipeline_frames = false;

// The command for a full tuning always means one, or else resumes a sweep that was cut short.
inline constexpr bool full_tuning_command_sets_kind = true;

inline constexpr bool reports_tuning_completion = true;
inline constexpr bool tuning_clears_pending_test = false;

// On a panel without a split part, the COR words keep the delays of that part.
inline constexpr bool full_tuning_keeps_unused_split_delays = true;

// What a single sweep of the split part's COR delays keeps of the chip's words.
inline constexpr uint16_t cor_bits_during_split_sweep = 0x007F;
inline constexpr uint16_t cor_bits_after_split_sweep = 0x007F;

}  // namespace vexa::engine::variant
