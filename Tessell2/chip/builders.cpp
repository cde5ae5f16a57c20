#include "Tessell2/chip/builders.h"

#include "common/fixed_point.h"

namespace vexa::engine {

void msg_write_reg16(EngineMessage& message, uint16_t address, uint16_t value) {
  msg_write_regs(message, address, Words(&value, 1));
}

void msg_write_regs(EngineMessage& message, uint16_t address, Words words) {
  message_add_write(message, address, wire_bytes(words));
}

void msg_write_regs(EngineMessage& message, uint16_t address, Samples signed_words) {
  message_add_write(message, address, wire_bytes(signed_words));
}

void msg_read_regs(EngineMessage& message, uint16_t address, int word_count) {
  message_add_read(message, address, low16(2 * word_count));
}

void msg_reset_chip(EngineMessage& message) {
  constexpr uint32_t clock_reset_time_us = 2000;
  msg_write_reg16(message, reg::clock_control, reg_value::clock_reset);
  message_add_delay(message, clock_reset_time_us);
  msg_write_reg16(message, reg::control, reg_value::control_reset);
}

void msg_stop_scan(EngineMessage& message) {
  msg_write_reg16(message, reg::run_control, reg_value::run_stop);
  msg_write_reg16(message, reg::control, reg_value::control_clear_all);
  message_add_delay(message, scan_settling_time_us);
  msg_write_reg16(message, reg::control, reg_value::control_clear_all);
}

void msg_start_scan(EngineMessage& message) {
  msg_write_reg16(message, reg::run_control, reg_value::run_start);
}

void msg_write_frame_period(EngineMessage& message, uint16_t frame_rate) {
  constexpr int frame_clock_hz = 0x8000;
  msg_write_reg16(message, reg::frame_period, low16(frame_rate ? frame_clock_hz / frame_rate : 0));
}

void msg_write_active_mode(EngineMessage& message, uint16_t frame_mode) {
  msg_write_reg16(message, reg::scan_mode, reg_value::scan_mode_active);
  msg_write_reg16(message, reg::frame_mode, frame_mode);
}

void msg_start_first_scan(EngineMessage& message, bool tuning_follows) {
  msg_write_reg16(message, reg::scan_mode, reg_value::scan_mode_active);
  if (!tuning_follows) msg_write_reg16(message, reg::frame_mode, reg_value::frame_mode_normal);
  msg_start_scan(message);
}

void msg_set_interrupt_mode(EngineMessage& message, int frame_samples, uint16_t restart_value) {
  using namespace reg_value;
  constexpr uint16_t send_sixteen_words = 0x0110;  // the count is its low byte
  // clang-format off
  InterruptModeWordList words{
      reg::control, frame_addresses[0], frame_addresses[1], frame_addresses[2],
      low16(2 * frame_samples),
      0x0008, 0x0010, 0x0020, 0x0004, control_status_bits, control_reset, control_clear_all,
      reg::run_control, run_stop, restart_value, scan_settling_time_us};
  // clang-format on
  words[interrupt_mode_count_word] = send_sixteen_words;
  message_add_interrupt_mode(message, words);
}

void msg_write_cycle_regs(EngineMessage& message, uint8_t cycles) {
  constexpr int steps_per_cycle = 32;
  constexpr int full_scale = 0x1F0000;
  if (cycles == 0) {
    message.failed = true;
    return;
  }
  msg_write_reg16(message, reg::cycle_length, low16(cycles * steps_per_cycle));
  msg_write_reg16(message, reg::cycle_scale, low16(full_scale / (cycles * steps_per_cycle)));
}

void msg_write_gain_select(EngineMessage& message, uint16_t gsel) {
  msg_write_reg16(message, reg::afe_control,
                  reg_value::afe_scanning | reg_value::afe_gain_select(gsel));
}

uint16_t sense_channel_address(int channel) {
  const int bank = variant::first_sense_bank + channel / variant::sense_channels_per_bank;
  const int place = 1 + channel % variant::sense_channels_per_bank;
  return low16(bank << 6 | place << 2);
}

void msg_write_channel_setting(EngineMessage& message, uint16_t address, uint16_t value) {
  if constexpr (variant::writes_channel_setting_by_word) {
    msg_write_reg16(message, reg::channel_setting, address);
    msg_write_reg16(message, reg::channel_setting + 1, value);
  } else {
    msg_write_regs(message, reg::channel_setting, std::array{address, value});
  }
}

void msg_write_mux_table(EngineMessage& message, const FrequencyConfiguration& config) {
  for (int channel = 0; channel < max_cols; ++channel) {
    msg_write_channel_setting(message, sense_channel_address(channel),
                              channel_setting_value(config.gain[channel], config.offset[channel]));
  }
}

void msg_write_drive_enable(ChipDriver& chip, bool with_flags) {
  msg_write_regs(chip.work_message, reg::drive_enable,
                 build_drive_enable_mask(chip.settings.chip.row_array, with_flags));
}

void msg_write_sense_enable(ChipDriver& chip) {
  msg_write_regs(chip.work_message, reg::sense_enable,
                 build_sense_enable_mask(chip.settings.chip.col_array));
}

void msg_write_drive_sequence(ChipDriver& chip) {
  build_tx_sequence_table(chip.drive_sequence, chip.layout, chip.settings.chip.row_array);
  msg_write_regs(chip.work_message, reg::drive_sequence, chip.drive_sequence);
}

void msg_write_phase_table(ChipDriver& chip, int16_t a, int16_t gain_a, int16_t b, int16_t gain_b,
                           uint16_t address) {
  build_phase_table(chip.phase_table, a, gain_a, b, gain_b);
  msg_write_regs(chip.work_message, address, chip.phase_table);
}

void msg_write_current_phase_table(ChipDriver& chip, uint16_t address) {
  constexpr int16_t gain = variant::full_waveform_gain;
  const auto [a, b] = chip.current_freq_config->mutual_offset_phase_delay;
  msg_write_phase_table(chip, a, gain, b, gain, address);
}

}  // namespace vexa::engine
