// The search for a quiet frequency: the chip listens at each one with its drive switched off.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr int32_t quiet_enough = 60;
constexpr DriveMask noise_scan_channels{0x00FF};

// From the last configuration to the first, so that the later one wins a tie.
int find_quietest(const ChipConfiguration& config, const ScanNoise& scan_noise) {
  int best = std::max(config.config_count - 1, 0);
  for (int index = config.config_count - 1; index >= 0; --index) {
    const int32_t noise = wrap32(scan_noise[index]);
    log_debug("%s_noise_var[%d] = %d", variant::driver_name, index, noise);
    if (noise < wrap32(scan_noise[best])) best = index;
    if (noise < quiet_enough) break;
  }
  return best;
}

int restore_normal_scan(ChipDriver& chip) {
  EngineMessage& message = begin_message(chip);
  set_scan_frequency(chip, chip.layout.saved_scan_frequency);
  msg_write_current_phase_table(chip);
  msg_write_drive_sequence(chip);
  msg_write_drive_enable(chip);
  msg_write_sense_enable(chip);
  msg_set_interrupt_mode(message, chip.layout.nall(), reg_value::run_restart_in_frequency_scan);
  msg_write_active_mode(message, reg_value::frame_mode_normal);
  msg_start_scan(message);
  return send_message(chip);
}

}  // namespace

int setup_frequency_scan(ChipDriver& chip) {
  chip.layout.saved_scan_frequency = chip.layout.scan_frequency;
  EngineMessage& message = begin_message(chip);
  msg_stop_scan(message);
  msg_set_interrupt_mode(message, noise_scan_rows * chip.layout.cols,
                         reg_value::run_restart_in_frequency_scan);
  msg_write_active_mode(message, reg_value::frame_mode_test);
  msg_write_regs(message, reg::phase_table, PhaseTable{});
  msg_write_regs(message, reg::drive_sequence, DriveSequence{});
  msg_write_regs(message, reg::drive_enable, noise_scan_channels);
  message_add_marker(message, Marker::frequency_scan);
  return send_message(chip);
}

int set_scan_frequency_index(ChipDriver& chip, int index) {
  const FrequencyConfiguration& config = chip.settings.chip.freq_config[index];
  if (variant::refuses_to_scan_empty_config && config.frequency == 0) {
    log_error("Invalid scan frequency index!");
    return -1;
  }
  chip.current_freq_config = &config;
  chip.layout.scan_frequency = config.frequency;
  log_debug("Scanning Frequency = %d ", config.frequency);

  EngineMessage& message = begin_message(chip);
  set_scan_frequency(chip, config.frequency);
  msg_start_scan(message);
  return send_message(chip);
}

int choose_best_frequency(ChipDriver& chip, const ScanNoise& scan_noise) {
  const ChipConfiguration& config = chip.settings.chip;
  const int index = find_quietest(config, scan_noise);
  const FrequencyConfiguration& best = config.freq_config[index];
  chip.current_freq_config_index = low16(index);
  log_debug("best frequency is %d @ %d", best.frequency, wrap32(scan_noise[index]));

  const uint16_t in_use = chip.layout.saved_scan_frequency;
  if (best.frequency != in_use) chip.hop_requested = true;
  if constexpr (variant::keeps_config_until_hop) {
    for (const auto& candidate : std::span(config.freq_config).first(config.config_count)) {
      if (candidate.frequency == in_use) chip.current_freq_config = &candidate;
    }
    if (best.frequency != in_use) {
      log_debug("Need to change frequency from %d to %d", get_current_frequency(chip),
                best.frequency);
    }
  } else {
    chip.current_freq_config = &best;
  }
  return restore_normal_scan(chip);
}

}  // namespace vexa::engine
