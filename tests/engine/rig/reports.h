// Host commands and engine reports, as a host knows them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "common/wire.h"
#include "standins/config/configuration.h"

namespace vexa::test {

using Words = std::vector<uint16_t>;

// An odd last byte becomes a word of its own.
Words to_words(Bytes bytes);
std::vector<uint8_t> to_bytes(const Words& words);

namespace command {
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
  take_new_baseline = 52,
  get_version = 64,
  set_frequency = 65,
  get_frequency = 66,
  set_track_limit = 67,
  set_movement_threshold = 69,
  gain_scan = 71,
  power_chip = 96,
  full_self_test = 112,
  start_hsync_test = 126,
  gsm_test = 127,
  get_config_index = 128,
  set_idle_timeout = 130,
  set_water_rejection = 131,
  get_config_path = 132,
  reset_chip = 193,
  stop_hsync_test = 194,
  microcontroller_off = 195,
  bridge_version = 208,
  read_registers = 209,
  write_registers = 210,
  host_value = 211,
  drive_offset = 224,
  drive_test = 225,
  sense_offset = 226,
  sense_test = 227,
  pixel_offset = 228,
  pixel_test = 229,
  single_drive_test = 230,
  single_sense_test = 231,
  reset = 232,
  get_config_status = 233,
  full_tuning = 237,
  tuning = 239,
  reset_bridge = 0xE9E9,
};
}  // namespace command

namespace report {
enum : uint16_t {
  identity = 0x0108,
  report_mode = 0x0119,
  operating_mode = 0x0121,
  new_baseline = 0x0134,
  version = 0x0140,
  frequency = 0x0142,
  hsync_result = 0x017E,
  gsm_result = 0x017F,
  config_index = 0x0180,
  config_path = 0x0184,
  config_status = 0x01A0,
  frame = 0x0800,
  touches = 0x0801,
  refusal = 0xBADC,
};
}  // namespace report

// The words after a report's leading 0: its id, its word count, and the rest.
using Report = Words;

// Those with one id.
std::vector<Report> only(uint16_t id, const std::vector<Report>& reports);

// The pixels of a frame report or of a test's result.
std::vector<int16_t> pixels_of(const Report& report);

struct Touch {
  int id = 0;
  int object_class = 0;
  double row = 0;  // in node pitches, as the panel counts them
  double col = 0;
  int energy = 0;
};

std::ostream& operator<<(std::ostream& stream, const Touch& touch);

// Undoes the configuration's ranges and mirrors. Throws std::runtime_error if the report is
// malformed.
std::vector<Touch> touches_of(const Report& report, const standin::Configuration& config);

}  // namespace vexa::test
