#include "Tessell2/machine/tuning_programs.h"

#include "Tessell2/chip/builders.h"
#include "common/fixed_point.h"

namespace vexa::engine {

void write_common_offset(ChipDriver& chip, Tuning& tuning, Words offsets) {
  msg_write_channel_setting(chip.work_message, setting_address::all_channels,
                            channel_setting_value(tuning.offset_setting, offsets[0]));
}

void write_channel_offsets(ChipDriver& chip, Tuning& tuning, Words offsets) {
  msg_write_offsets(chip.work_message, tuning.offset_setting, offsets);
}

void write_tx_phases(ChipDriver& chip, Tuning&, Words phases) {
  msg_write_regs(chip.work_message, reg::tx_phase, phases);
}

void write_cor_phases(ChipDriver& chip, Tuning&, Words phases) {
  msg_write_regs(chip.work_message, reg::cor_phase, phases);
}

void write_offset_phases(ChipDriver& chip, Tuning&, Words phases) {
  msg_write_offset_waveform(chip, wrap16(phases[0]), wrap16(phases[1]));
}

void msg_write_offsets(EngineMessage& message, uint16_t offset_setting, Words offsets) {
  for (int channel = 0; channel < max_cols; ++channel) {
    msg_write_channel_setting(message, sense_channel_address(channel),
                              channel_setting_value(offset_setting, offsets[channel]));
  }
}

void msg_write_offset_waveform(ChipDriver& chip, int16_t phase_a, int16_t phase_b) {
  msg_write_phase_table(chip, phase_a, variant::full_waveform_gain, phase_b,
                        variant::full_waveform_gain);
}

void msg_write_first_offset_phase(ChipDriver& chip) {
  msg_write_offset_waveform(chip, offset_phase_rule.range.first, offset_phase_rule.range.first);
}

void msg_mute_offset_waveform(ChipDriver& chip) { msg_write_phase_table(chip, 0, 0, 0, 0); }

void msg_write_tuning_conditions(ChipDriver& chip, const TuningConditions& conditions) {
  EngineMessage& message = chip.work_message;
  msg_stop_scan(message);
  set_scan_frequency(chip, conditions.frequency);
  msg_write_cycle_regs(message, low8(conditions.cycle_count));
  msg_write_reg16(message, reg::afe_control,
                  variant::tuning_afe_control | reg_value::afe_gain_select(conditions.gain_select));
  msg_write_active_mode(message, reg_value::frame_mode_test);
}

void msg_clear_front_end(ChipDriver& chip, Tuning& tuning) {
  constexpr PhaseWords zeros{};
  tuning.offset_setting = full_offset_setting;
  write_common_offset(chip, tuning, zeros);
  write_tx_phases(chip, tuning, zeros);
  write_cor_phases(chip, tuning, zeros);
}

}  // namespace vexa::engine
