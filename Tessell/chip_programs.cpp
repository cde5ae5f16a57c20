// The pieces of the register programs in which KB11 goes its own way.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/dco.h"
#include "Tessell2/chip/drive_codes.h"
#include "Tessell2/chip/normalisation.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

enum DriveCode : uint8_t { code_bit_set = 1, code_bit_clear = 2 };

constexpr std::array unlock_words = std::to_array<uint16_t>({VEXA_KB11_UNLOCK_WORDS});
static_assert(unlock_words.size() == 4, "VEXA_KB11_UNLOCK_WORDS takes four words");

// Unlocks the registers.
void msg_write_302d_words(EngineMessage& message) {
  for (const uint16_t word : unlock_words) msg_write_reg16(message, reg::unlock, word);
}

void msg_write_3026_302c(EngineMessage& message) {
  msg_write_reg16(message, reg::second_cycle_length, reg_value::second_cycle_length);
  msg_write_reg16(message, reg::second_cycle_scale, reg_value::second_cycle_scale);
}

// A frequency that is refused leaves the words as they were, and the program goes on with those.
void compute_dco_control(ChipDriver& chip, uint16_t frequency) {
  chip.layout.scan_frequency = frequency;
  if (!check_scan_frequency(frequency) || chip.dco_nmin == chip.dco_nmax) return;
  const DcoSetting first = dco_setting_for(frequency);
  chip.dco_control = {dco_word(chip, first),
                      dco_word(chip, dco_setting_for(first.oscillator_frequency))};
  chip.dco_control[1] |= dco_single_frequency;
}

// What the chip wants written once, with fixed values, before it scans.
void write_fixed_settings(EngineMessage& message) {
  std::array<uint16_t, max_cols> trims;
  trims.fill(reg_value::channel_trim);
  msg_write_3026_302c(message);
  msg_write_regs(message, reg::channel_trims, trims);
  msg_write_reg16(message, reg::second_afe_setting, reg_value::second_afe_setting);
  msg_write_channel_setting(message, setting_address::all_channels_second,
                            reg_value::all_channels_second_setting);
  msg_write_302d_words(message);
  msg_write_channel_setting(message, setting_address::second_front_end,
                            reg_value::second_front_end_setting);
}

}  // namespace

// The code runs along the channels in use, whichever lines they serve.
void build_tx_sequence_table(DriveSequence& sequence, const FrameLayout& layout,
                             const RowMap& row_map) {
  sequence = {};
  for (int step = 0; step < layout.rows; ++step) {
    DriveCodes codes{};
    int position = step;
    for (int channel = 0; channel < max_rows; ++channel) {
      if (row_map[channel] == unused_channel) continue;
      codes[channel] = code_bit(layout.rows, position++) ? code_bit_set : code_bit_clear;
    }
    store_drive_step(sequence, step, codes);
  }
}

// The chip scans at one frequency only.
bool can_scan_at(uint16_t frequency, uint16_t /*f2f1_percentage*/) {
  return check_scan_frequency(frequency);
}

void set_scan_frequency(ChipDriver& chip, uint16_t frequency) {
  compute_dco_control(chip, frequency);
  msg_write_reg16(chip.work_message, reg::dco_control, chip.dco_control[0]);
  msg_write_reg16(chip.work_message, reg::dco_control + 1, chip.dco_control[1]);
}

void msg_write_phase_delays(ChipDriver& chip) {
  msg_write_regs(chip.work_message, reg::tx_phase, chip.current_freq_config->tx_phase_delays);
  msg_write_regs(chip.work_message, reg::cor_phase, chip.current_freq_config->cor_phase_delays);
}

void msg_prepare_dco_measurement(ChipDriver& chip) {
  EngineMessage& message = chip.work_message;
  msg_write_cycle_regs(message, cycle_count(*chip.current_freq_config));
  msg_write_302d_words(message);
  msg_write_reg16(message, reg::dco_calibration, 1);
  msg_write_channel_setting(message, setting_address::dco_measurement,
                            reg_value::dco_measurement_setting);
}

void msg_prepare_configuration(EngineMessage& message) {
  msg_write_302d_words(message);
  msg_write_channel_setting(message, setting_address::front_end, reg_value::front_end_setting);
}

int finish_init(ChipDriver& chip, bool tuning_follows) {
  const FrequencyConfiguration& config = *chip.current_freq_config;
  compute_dco_control(chip, config.frequency);
  log_debug("  DCOCTL0 = %04hX   DCOCTL1 = %04hX ", chip.dco_control[0], chip.dco_control[1]);
  build_normalisation_table(chip.layout, config);

  EngineMessage& message = begin_message(chip);
  msg_write_cycle_regs(message, cycle_count(config));
  msg_write_gain_select(message, config.mutual_gsel);
  msg_write_channel_setting(message, setting_address::dco_measurement, 0);
  msg_write_reg16(message, reg::clock_control, reg_value::clock_normal);
  msg_write_reg16(message, reg::dco_calibration, 0);
  msg_write_regs(message, reg::dco_control, chip.dco_control);
  msg_set_interrupt_mode(message, chip.layout.nall());
  msg_write_current_phase_table(chip, reg::second_phase_table);
  write_fixed_settings(message);
  msg_start_first_scan(message, tuning_follows);
  return send_message(chip);
}

}  // namespace vexa::engine
