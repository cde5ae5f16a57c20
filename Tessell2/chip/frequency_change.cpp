// Moving the running scan to another frequency.
#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/normalisation.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/log.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Opens the message with the scan stopped. layout.scan_frequency takes the new value at once,
// before anything is sent, so a caller that may have to go back must save it first. Pair it with
// end_frequency_change().
EngineMessage& begin_frequency_change(ChipDriver& chip, uint16_t frequency) {
  EngineMessage& message = begin_message(chip);
  msg_stop_scan(message);
  chip.layout.scan_frequency = frequency;
  set_scan_frequency(chip, frequency);
  return message;
}

// Appends to the message that begin_frequency_change() opened, so that nothing may call
// begin_message() in between. The marker follows the start of the scan.
int end_frequency_change(ChipDriver& chip) {
  EngineMessage& message = chip.work_message;
  msg_write_reg16(message, reg::scan_mode, reg_value::scan_mode_active);
  msg_start_scan(message);
  message_add_marker(message, Marker::frequency_changed);
  return send_message(chip);
}

// What a change of configuration moves before its message is sent.
struct ConfigInUse {
  const FrequencyConfiguration* config;
  uint16_t scan_frequency;
  std::array<uint16_t, 2> dco_control;
};

void return_to(ChipDriver& chip, const ConfigInUse& in_use) {
  chip.current_freq_config = in_use.config;
  // The index is worked out from the saved pointer, since by now the field holds the index of the
  // target that failed.
  chip.current_freq_config_index = low16(in_use.config - chip.settings.chip.freq_config.data());
  chip.layout.scan_frequency = in_use.scan_frequency;
  chip.dco_control = in_use.dco_control;
}

// A change that cannot be sent leaves the engine on the configuration that it had, so that
// the next bring-up programs that one.
int change_freq_config(ChipDriver& chip, const char* operation) {
  // Taken before begin_frequency_change(), which overwrites the frequency and sets up the new one.
  const ConfigInUse in_use{chip.current_freq_config, chip.layout.scan_frequency, chip.dco_control};
  // The caller puts the target into current_freq_config_index beforehand; until the next statement
  // the pointer still names the running configuration.
  const auto& config = chip.settings.chip.freq_config[chip.current_freq_config_index];
  chip.current_freq_config = &config;
  log_debug("%s_%s to %d", variant::driver_name, operation, config.frequency);

  EngineMessage& message = begin_frequency_change(chip, config.frequency);
  msg_write_current_phase_table(chip);
  msg_write_phase_delays(chip);
  if constexpr (variant::hop_sets_channels_alike) {
    msg_write_channel_setting(message, setting_address::all_channels,
                              channel_setting_value(config.gain[0], config.offset[0]));
  } else {
    msg_write_mux_table(message, config);
  }
  msg_write_cycle_regs(message, cycle_count(config));
  // Here no generation sets reg_value::afe_scanning.
  msg_write_reg16(message, reg::afe_control, reg_value::afe_gain_select(config.mutual_gsel));
  if (end_frequency_change(chip) == 0) return 0;
  return_to(chip, in_use);
  return -1;
}

// Reads the layout, so it is called only after a change has been sent.
void report_frequency(const ChipDriver& chip) {
  send_report_to_host({report_id::frequency, 1, chip.layout.scan_frequency});
}

}  // namespace

// Moves the frequency alone: the current configuration, its phase table, channel settings and
// cycle count are not touched, unlike in a hop.
int set_frequency_now(ChipDriver& chip, uint16_t frequency) {
  // If the frequency is refused, the scan starts again at the old one.
  begin_frequency_change(chip, frequency).failed = false;
  if constexpr (variant::logs_dco_words) {
    log_debug("freq set to %d, DCOCTL0 %x, DCOCTL1 %x", frequency, chip.dco_control[0],
              chip.dco_control[1]);
  } else {
    log_debug("freq set to %d", frequency);
  }
  return end_frequency_change(chip);
}

int frequency_hop(ChipDriver& chip) {
  if (change_freq_config(chip, "frequency_hop") < 0) return -1;
  // Rebuilt only once the change has been sent, so a failed hop keeps the table that belongs to
  // the configuration it returns to.
  build_normalisation_table(chip.layout, *chip.current_freq_config);
  report_frequency(chip);
  return 0;
}

// Switches configuration as a hop does, but then sets every pixel gain to unity (256) instead of
// building the table from the configuration. A failure leaves the gains alone and reports nothing.
int setup_gain_scan(ChipDriver& chip) {
  if (change_freq_config(chip, "Setup_GainScan") < 0) return -1;
  chip.layout.pixel_gain_table.fill(unity_gain);
  report_frequency(chip);
  return 0;
}

}  // namespace vexa::engine
