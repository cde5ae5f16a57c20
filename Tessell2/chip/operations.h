// The register programs. Each builds one message, executes it and returns 0 or -1; what the chip
// answers comes back to the record handler. An engine calls those that its traits allow.
#pragma once

#include "Tessell2/chip/driver.h"

namespace vexa::engine {

// Bring-up, in this order.
inline constexpr int calibration_word_count = 20;
int build_init1_message(ChipDriver& chip);
int start_dco_nmax(ChipDriver& chip);
int write_chip_configuration(ChipDriver& chip);
int start_afe_calibration(ChipDriver& chip);
int read_calibration_words(ChipDriver& chip);
int finish_init(ChipDriver& chip, bool tuning_follows);

// Power states.
int adjust_frame_rate(ChipDriver& chip, uint16_t rate);
int enter_idle(ChipDriver& chip, Samples raw_frame);
int enter_active(ChipDriver& chip, bool stop_first);
int start_scan(ChipDriver& chip);
int stop_chip(ChipDriver& chip);

// Frequencies. The hop and the gain scan take the configuration at current_freq_config_index.
int set_frequency_now(ChipDriver& chip, uint16_t frequency);
int setup_gain_scan(ChipDriver& chip);

// The frequency scan, whose frames have this many rows.
inline constexpr int noise_scan_rows = 16;
using ScanNoise = std::array<uint32_t, max_frequency_configs>;
int setup_frequency_scan(ChipDriver& chip);
int set_scan_frequency_index(ChipDriver& chip, int index);
int choose_best_frequency(ChipDriver& chip, const ScanNoise& scan_noise);
int frequency_hop(ChipDriver& chip);

// Manufacturing tests, for the pass that offset_flag names.
int setup_drive_test(ChipDriver& chip, uint16_t pattern);
int setup_sense_test(ChipDriver& chip);
int setup_pixel_test(ChipDriver& chip);
// Gives each of them its full form next time.
void forget_test_setups(ChipDriver& chip);

}  // namespace vexa::engine
