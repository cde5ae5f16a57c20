// The ids of what passes between the host and the engine. docs/engine-commands.md has the layouts.
#pragma once

#include <cstdint>

namespace vexa::engine {

namespace command_id {
enum : uint16_t {
  get_identity = 8,
  set_report_mode = 24,
  get_report_mode = 25,
  set_debug_stage = 26,
  set_operating_mode = 32,
  get_operating_mode = 33,
  set_sensitivity = 36,
  set_frame_rates = 38,
  set_baseline_mode = 40,
  change_frequency = 52,
  get_version = 64,
  set_frequency = 65,
  get_frequency = 66,
  set_track_limit = 67,
  reserved_68 = 68,
  set_movement_threshold = 69,
  gain_scan = 71,
  reserved_80 = 80,
  reserved_81 = 81,
  board_setting = 96,
  full_self_test = 112,
  start_hsync_test = 126,
  gsm_test = 127,
  get_config_index = 128,
  set_idle_timeout = 130,
  set_water_rejection = 131,
  get_config_path = 132,
  chip_reset = 193,
  stop_hsync_test = 194,
  vxc_off = 195,
  bridge_version_message = 208,
  read_registers = 209,
  write_registers = 210,
  host_value_message = 211,
  reserved_216 = 216,
  drive_offset = 224,
  drive_test = 225,
  sense_offset = 226,
  sense_test = 227,
  pixel_offset = 228,
  pixel_test = 229,
  single_drive_test = 230,
  single_sense_test = 231,
  reset = 232,
  get_status = 233,
  full_sensor_tuning = 237,
  sensor_tuning = 239,
  board_request = 242,
  raw_drive_test = 248,
  bridge_reset = 0xE9E9,
};
}  // namespace command_id

// Those of the manufacturing tests and the sensor tuning are with their senders.
namespace report_id {
enum : uint16_t {
  identity = 0x0108,
  report_mode = 0x0119,
  mode = 0x0121,
  frequency_change = 0x0134,
  version = 0x0140,
  frequency = 0x0142,
  hsync_result = 0x017E,
  gsm_result = 0x017F,
  config_index = 0x0180,
  config_path = 0x0184,
  configuration_status = 0x01A0,
  frame = 0x0800,
  touch = 0x0801,
  refusal = 0xBADC,
};
}  // namespace report_id

void send_mode_reply(uint16_t mode);  // ModeReport
void send_refusal();                  // RefusalReport
void send_config_status_report();     // ConfigurationStatusReport

}  // namespace vexa::engine
