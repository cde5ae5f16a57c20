// The generation's own pieces, for the chips that scan at two frequencies and can split the panel.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/dco.h"
#include "Tessell2/chip/drive_codes.h"
#include "Tessell2/chip/normalisation.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

enum DriveCode : uint8_t { code_bit_clear = 1, code_bit_set = 2, other_part = 3 };

// The code of each of the m lines in one step. The lines of the split part repeat them.
DriveCodes expand_polarity_bits(int m, int step) {
  DriveCodes polarity{};
  for (int line = 0; line < m; ++line) {
    polarity[line] = code_bit(m, line + step) ? code_bit_set : code_bit_clear;
  }
  return polarity;
}

// The first m steps drive the main part, and the others the split part.
DriveCodes build_tx_sequence_row(int step, const RowMap& row_map, int m) {
  const DriveCodes polarity = expand_polarity_bits(m, step);
  DriveCodes codes{};
  for (int channel = 0; channel < max_rows; ++channel) {
    const int line = row_map[channel];
    if (line == unused_channel) continue;
    codes[channel] = (line < m) == (step < m) ? polarity[line % m] : uint8_t{other_part};
  }
  return codes;
}

struct SecondFrequency {
  uint16_t frequency;  // 0.1 kHz
  uint16_t ratio;      // 1/256
};

// F2F1_Percentage puts it so many percent above the first, or so many kHz below.
std::optional<SecondFrequency> second_frequency(uint16_t first, uint16_t distance) {
  if (distance == 0) return SecondFrequency{first, 0};
  if constexpr (variant::second_frequency_is_lower) {
    const uint16_t second = low16(first - 10 * distance);
    if (second == 0) return std::nullopt;
    return SecondFrequency{second, low16(first * 256 / second - 256)};
  } else {
    const uint16_t second = low16(first + first * distance / 100);
    return SecondFrequency{second, low16(second * 256 / first)};
  }
}

bool write_dco_words(ChipDriver& chip, uint16_t frequency) {
  if (chip.dco_nmin == 0 || chip.dco_nmax == 0 || chip.dco_nmin == chip.dco_nmax) {
    log_error("%s", variant::no_dco_calibration_text);
    return false;
  }
  const uint16_t distance = chip.settings.touch_config.F2F1_Percentage;
  if (!can_scan_at(frequency, distance)) return false;
  const auto second = second_frequency(frequency, distance);

  chip.layout.scan_frequency = frequency;
  const DcoSetting first = dco_setting_for(frequency);
  chip.dco_control = {dco_word(chip, first),
                      dco_word(chip, dco_setting_for(second->frequency, first.prescaler))};
  if (distance == 0) chip.dco_control[1] |= dco_single_frequency;
  msg_write_regs(chip.work_message, reg::dco_control, chip.dco_control);
  msg_write_reg16(chip.work_message, reg::frequency_ratio, second->ratio);
  return true;
}

}  // namespace

bool can_scan_at(uint16_t frequency, uint16_t f2f1_percentage) {
  if (!check_scan_frequency(frequency)) return false;
  if (second_frequency(frequency, f2f1_percentage)) return true;
  log_error("Invalid F2F1_Percentage (%d) for frequency %d!", f2f1_percentage, frequency);
  return false;
}

// Steps beyond the panel's rows keep what they held.
void build_tx_sequence_table(DriveSequence& sequence, const FrameLayout& layout,
                             const RowMap& row_map) {
  for (int step = 0; step < layout.rows; ++step) {
    store_drive_step(sequence, step, build_tx_sequence_row(step, row_map, layout.main_rows()));
  }
}

void set_scan_frequency(ChipDriver& chip, uint16_t frequency) {
  if (!write_dco_words(chip, frequency)) chip.work_message.failed = true;
}

void msg_write_phase_delays(ChipDriver& chip) {
  constexpr int cor_delay_mask = 0x7F;
  constexpr int split_row_mask = 0x3F;
  constexpr int split_routed = 0x100;
  EngineMessage& message = chip.work_message;
  const ChipConfiguration& panel = chip.settings.chip;
  const FrequencyConfiguration& config = *chip.current_freq_config;

  msg_write_regs(message, reg::tx_phase, config.tx_phase_delays);
  if (panel.split_route) {
    msg_write_reg16(message, reg::split_offset_phase, config.mutual_offset_split_phase_delay);
    msg_write_reg16(message, reg::split_control,
                    ((chip.layout.rows - panel.split_count) & split_row_mask) | split_routed);
  }
  std::array<uint16_t, 4> cor_words{};
  for (size_t k = 0; k < cor_words.size(); ++k) {
    const int split_delay = panel.split_route ? config.cor_phase_b_delays[k] & cor_delay_mask : 0;
    cor_words[k] = low16(split_delay << 8 | (config.cor_phase_delays[k] & cor_delay_mask));
  }
  msg_write_regs(message, reg::cor_phase, cor_words);
}

void msg_prepare_dco_measurement(ChipDriver& chip) {
  msg_write_channel_setting(chip.work_message, setting_address::dco_measurement,
                            reg_value::dco_measurement_setting);
}

void msg_prepare_configuration(EngineMessage& message) {
  msg_write_channel_setting(message, setting_address::front_end, reg_value::front_end_setting);
}

int finish_init(ChipDriver& chip, bool tuning_follows) {
  const FrequencyConfiguration& config = *chip.current_freq_config;
  chip.layout.scan_frequency = config.frequency;
  build_normalisation_table(chip.layout, config);

  EngineMessage& message = begin_message(chip);
  msg_write_cycle_regs(message, cycle_count(config));
  msg_write_gain_select(message, config.mutual_gsel);
  msg_write_reg16(message, reg::control, reg_value::control_clear_all);
  msg_write_reg16(message, reg::clock_control, reg_value::clock_normal);
  set_scan_frequency(chip, config.frequency);
  msg_set_interrupt_mode(message, chip.layout.nall());
  msg_start_first_scan(message, tuning_follows);
  return send_message(chip);
}

}  // namespace vexa::engine
