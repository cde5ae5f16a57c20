// The steps of the bring-up but the last, which is each generation's own.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

constexpr uint16_t dco_lower_point = 0x0000;
constexpr uint16_t dco_upper_point = 0x0FF8;
constexpr uint16_t afe_start_count = 0x0001;

constexpr uint32_t setup_settling_time_us = 50;
constexpr uint32_t clock_settling_time_us = 10;
constexpr uint32_t dco_settling_time_us = 100;
constexpr uint32_t dco_counting_time_us = 15000;
constexpr uint32_t afe_calibration_time_us = 2000;

// Answered by the calibration status and the DCO's count.
int measure_dco(ChipDriver& chip, uint16_t point) {
  EngineMessage& message = begin_message(chip);
  msg_reset_chip(message);
  msg_prepare_dco_measurement(chip);
  message_add_delay(message, setup_settling_time_us);
  msg_write_reg16(message, reg::clock_control, reg_value::clock_dco_measurement);
  message_add_delay(message, clock_settling_time_us);
  msg_write_reg16(message, reg::dco_control, point);
  msg_write_reg16(message, reg::afe_control, reg_value::afe_dco_measurement);
  message_add_delay(message, dco_settling_time_us);
  msg_write_reg16(message, reg::afe_control, reg_value::afe_dco_measurement | afe_start_count);
  message_add_delay(message, dco_counting_time_us);
  msg_read_regs(message, reg::afe_control, 1);
  msg_read_regs(message, reg::dco_count, 1);
  return send_message(chip);
}

}  // namespace

int build_init1_message(ChipDriver& chip) {
  log_debug("%s init start", variant::generation_name);
  return measure_dco(chip, dco_lower_point);
}

int start_dco_nmax(ChipDriver& chip) { return measure_dco(chip, dco_upper_point); }

int write_chip_configuration(ChipDriver& chip) {
  constexpr uint8_t calibration_cycles = 1;
  EngineMessage& message = begin_message(chip);
  msg_prepare_configuration(message);
  msg_write_reg16(message, reg::afe_control, 0);
  msg_write_current_phase_table(chip);
  msg_write_drive_sequence(chip);
  msg_write_frame_period(message, chip.active_frame_rate);
  msg_write_drive_enable(chip);
  msg_write_sense_enable(chip);
  msg_write_reg16(message, reg::afe_setting, reg_value::afe_setting);
  msg_write_regs(message, reg::frame_buffers, reg_value::frame_buffers);
  msg_write_reg16(message, reg::scan_setting, reg_value::scan_setting);
  msg_write_phase_delays(chip);
  msg_write_mux_table(message, *chip.current_freq_config);
  msg_write_cycle_regs(message, calibration_cycles);
  message_add_marker(message, Marker::configured);
  return send_message(chip);
}

int start_afe_calibration(ChipDriver& chip) {
  EngineMessage& message = begin_message(chip);
  if constexpr (variant::calibrates_on_normal_clock) {
    msg_write_reg16(message, reg::clock_control, reg_value::clock_normal);
  }
  msg_write_regs(message, reg::dco_control, std::array{dco_lower_point, dco_lower_point});
  msg_write_reg16(message, reg::afe_control, reg_value::afe_calibration);
  message_add_delay(message, afe_calibration_time_us);
  msg_read_regs(message, reg::afe_control, 1);
  return send_message(chip);
}

int read_calibration_words(ChipDriver& chip) {
  msg_read_regs(begin_message(chip), reg::calibration_words, calibration_word_count);
  return send_message(chip);
}

}  // namespace vexa::engine
