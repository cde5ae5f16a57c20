// The power states. While idle the chip itself compares each frame with a reference, and sends one
// only when something has changed.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/protocol.h"

namespace vexa::engine {
namespace {

constexpr uint16_t idle_control_off = 0;
constexpr uint16_t idle_control_on = 0xC5;
constexpr uint16_t idle_setting = 10;

int send_mode_change(ChipDriver& chip, OperatingMode mode) {
  if (send_message(chip) < 0) return -1;
  chip.operating_mode = mode;
  send_mode_reply(static_cast<uint16_t>(mode));
  return 0;
}

}  // namespace

int adjust_frame_rate(ChipDriver& chip, uint16_t rate) {
  EngineMessage& message = begin_message(chip);
  if constexpr (variant::stops_to_change_rate) msg_stop_scan(message);
  msg_write_frame_period(message, rate);
  if constexpr (variant::stops_to_change_rate) msg_start_scan(message);
  return send_message(chip);
}

int enter_idle(ChipDriver& chip, Samples raw_frame) {
  EngineMessage& message = begin_message(chip);
  msg_stop_scan(message);
  for (const auto& [address, value] : reg_value::idle_detection) {
    msg_write_reg16(message, address, value);
  }
  msg_write_regs(message, reg::reference_frame, raw_frame.first(chip.layout.nall()));
  msg_write_reg16(message, reg::scan_mode, reg_value::scan_mode_idle);
  msg_write_reg16(message, reg::idle_control, idle_control_on);
  msg_write_reg16(message, reg::idle_setting, idle_setting);
  msg_write_frame_period(message, chip.idle_frame_rate);
  msg_start_scan(message);
  message_add_marker(message, Marker::configured);
  return send_mode_change(chip, OperatingMode::idle);
}

int enter_active(ChipDriver& chip, bool stop_first) {
  EngineMessage& message = begin_message(chip);
  if (stop_first) msg_stop_scan(message);
  msg_write_reg16(message, reg::run_control, reg_value::run_stop);
  msg_write_reg16(message, reg::control, reg_value::control_clear_all);
  msg_write_reg16(message, reg::scan_mode, reg_value::scan_mode_active);
  msg_write_reg16(message, reg::idle_control, idle_control_off);
  msg_write_reg16(message, reg::frame_mode, reg_value::frame_mode_normal);
  msg_write_frame_period(message, chip.active_frame_rate);
  msg_start_scan(message);
  return send_mode_change(chip, OperatingMode::active);
}

int start_scan(ChipDriver& chip) {
  msg_start_scan(begin_message(chip));
  return send_message(chip);
}

int stop_chip(ChipDriver& chip) {
  EngineMessage& message = begin_message(chip);
  msg_stop_scan(message);
  message_add_marker(message, Marker::chip_stopped);
  return send_message(chip);
}

}  // namespace vexa::engine
