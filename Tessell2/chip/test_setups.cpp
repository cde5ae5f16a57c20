// The set-ups of the manufacturing tests. The first of each test writes everything; later ones
// write only what differs between the OFFSET pass and the TEST pass.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

constexpr uint16_t line_test_gain_select = 3;

void announce(const char* text) { log_message(LogLevel::message, "%s", text); }

bool begin_setup(ChipDriver& chip, bool setup_done) {
  const FrequencyConfiguration& config = test_freq_config(chip);
  if (variant::has_test_frequency) {
    if (config.frequency == 0) {
      log_error("Invalid manufacturing test frequency!");
      return false;
    }
    // Refused before it becomes current, so that the bring-up after the test still has a
    // configuration that it can program.
    if (!can_scan_at(config.frequency, chip.settings.touch_config.F2F1_Percentage)) return false;
  }
  if (!setup_done) chip.current_freq_config = &config;
  msg_stop_scan(begin_message(chip));
  return true;
}

int send_setup(ChipDriver& chip, bool& setup_done, const char* done_text) {
  if (send_message(chip) < 0) return -1;
  setup_done = true;
  announce(done_text);
  return 0;
}

void write_gains_without_offsets(ChipDriver& chip) {
  const FrequencyConfiguration& config = test_freq_config(chip);
  for (int channel = 0; channel < max_cols; ++channel) {
    msg_write_channel_setting(chip.work_message, sense_channel_address(channel),
                              channel_setting_value(config.gain[channel], 0));
  }
}

// A chip without a test frequency goes on scanning as it was.
void write_test_frequency(ChipDriver& chip) {
  if (!variant::has_test_frequency) return;
  set_scan_frequency(chip, get_current_frequency(chip));
  msg_write_current_phase_table(chip);
  msg_write_cycle_regs(chip.work_message, cycle_count(*chip.current_freq_config));
  msg_write_phase_delays(chip);
}

void write_line_test_front_end(ChipDriver& chip) {
  msg_write_gain_select(chip.work_message, line_test_gain_select);
  write_gains_without_offsets(chip);
  write_test_frequency(chip);
}

void write_sequence_of_pass(ChipDriver& chip) {
  if (chip.offset_flag) {
    msg_write_regs(chip.work_message, reg::drive_sequence, DriveSequence{});
  } else {
    msg_write_drive_sequence(chip);
  }
}

void write_channels_of_pass(ChipDriver& chip) {
  if (chip.offset_flag) {
    write_gains_without_offsets(chip);
  } else {
    msg_write_mux_table(chip.work_message, test_freq_config(chip));
  }
}

void write_enable_masks(ChipDriver& chip) {
  msg_write_drive_enable(chip, variant::tests_keep_drive_flags);
  msg_write_sense_enable(chip);
}

void write_full_pixel_setup(ChipDriver& chip) {
  EngineMessage& message = chip.work_message;
  if constexpr (variant::pixel_test_sets_mode_first) {
    msg_write_active_mode(message, reg_value::frame_mode_normal);
    msg_write_gain_select(message, chip.current_freq_config->mutual_gsel);
    write_channels_of_pass(chip);
    write_enable_masks(chip);
    write_sequence_of_pass(chip);
  } else {
    write_enable_masks(chip);
    msg_write_gain_select(message, chip.current_freq_config->mutual_gsel);
    write_channels_of_pass(chip);
    write_test_frequency(chip);
    write_sequence_of_pass(chip);
    msg_write_active_mode(message, reg_value::frame_mode_normal);
  }
}

const char* drive_setup_done_text(bool full) {
  if (variant::announces_line_test_setup) return "Init for drive test done";
  return full ? "Full Init for drive test done" : "Short Init for drive test done";
}

}  // namespace

int setup_drive_test(ChipDriver& chip, uint16_t pattern) {
  if constexpr (variant::announces_line_test_setup) announce("Init for drive test start");
  if (!begin_setup(chip, chip.drive_setup_done)) return -1;
  EngineMessage& message = chip.work_message;
  const bool full = !chip.drive_setup_done;

  std::array<uint16_t, variant::drive_pattern_words> step{};
  if (!chip.offset_flag) step.fill(pattern);

  if (full) {
    msg_write_active_mode(message, reg_value::frame_mode_test);
    msg_write_sense_enable(chip);
  }
  msg_write_regs(message, reg::drive_sequence, step);
  if (full) write_line_test_front_end(chip);
  message_add_delay(message, scan_settling_time_us);
  message_add_marker(message, Marker::drive_test);
  return send_setup(chip, chip.drive_setup_done, drive_setup_done_text(full));
}

int setup_sense_test(ChipDriver& chip) {
  if constexpr (variant::announces_line_test_setup) announce("Init for sense test start");
  if (!begin_setup(chip, chip.sense_setup_done)) return -1;
  EngineMessage& message = chip.work_message;

  if (!chip.sense_setup_done) {
    chip.sense_even = build_sense_group_mask(chip.settings.chip.col_array, chip.layout.rows, 0);
    chip.sense_odd = build_sense_group_mask(chip.settings.chip.col_array, chip.layout.rows, 1);
    msg_write_active_mode(message, reg_value::frame_mode_test);
    write_line_test_front_end(chip);
    msg_write_drive_enable(chip, variant::tests_keep_drive_flags);
  }
  write_sequence_of_pass(chip);
  message_add_delay(message, scan_settling_time_us);
  message_add_marker(message, Marker::sense_test);
  return send_setup(chip, chip.sense_setup_done, "Init for sense test done");
}

int setup_pixel_test(ChipDriver& chip) {
  announce("Init for pixel test start");
  if (!begin_setup(chip, chip.pixel_setup_done)) return -1;
  EngineMessage& message = chip.work_message;

  if (chip.pixel_setup_done) {
    write_channels_of_pass(chip);
    write_sequence_of_pass(chip);
  } else {
    write_full_pixel_setup(chip);
  }
  if (chip.pixel_setup_done || variant::full_pixel_setup_settles) {
    message_add_delay(message, scan_settling_time_us);
  }
  message_add_marker(message, Marker::pixel_test);
  msg_start_scan(message);
  return send_setup(chip, chip.pixel_setup_done, "Init for pixel test done");
}

void forget_test_setups(ChipDriver& chip) {
  chip.drive_setup_done = chip.sense_setup_done = chip.pixel_setup_done = false;
}

}  // namespace vexa::engine
