// The tuning of the VX3310, which has no split part.

#include "Tessell2/chip/builders.h"
#include "Tessell2/machine/measurement.h"
#include "Tessell2/machine/tuning_programs.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

void prepare_tx_phase_sweep(ChipDriver& chip) {
  msg_mute_offset_waveform(chip);
  log_debug("Offset Phase and Amplitude set to zero");
}

constexpr std::array<Sweep, 4> sweeps{{
    {TuningKind::channel_offset, channel_offset_rule, write_common_offset, write_channel_offsets,
     nullptr,
     "LNA Offset Cap = %d Averages = %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
     "*****Best offset = %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d"},
    {TuningKind::tx_phase, tx_phase_rule, write_tx_phases, write_tx_phases, prepare_tx_phase_sweep,
     "TX Phase = %u  Averages = %d %d %d %d", "***** Best TX Phases = %u %u %u %u"},
    {TuningKind::cor_phase, cor_phase_rule, write_cor_phases, write_cor_phases, nullptr,
     "CORR Phase = %u  Averages = %d %d %d %d", "***** Best COR Phases = %u %u %u %u"},
    {TuningKind::offset_phase, offset_phase_rule, write_offset_phases, write_offset_phases,
     msg_write_first_offset_phase, "OFFSET Phase = %d  Averages = %d %d",
     "***** Best OFFSET Phases = %d %d"},
}};

void msg_write_waveform_for(ChipDriver& chip, TuningKind kind) {
  if (kind == TuningKind::tx_phase || kind == TuningKind::cor_phase) {
    msg_mute_offset_waveform(chip);
    log_debug("Offset Phase set to zero and Amplitude set to zero");
  } else if (kind == TuningKind::offset_phase) {
    msg_write_first_offset_phase(chip);
    log_debug("Offset Phase set to %d and Amplitude set to 256", offset_phase_rule.range.first);
  } else {
    msg_write_offset_waveform(chip, 0, 0);
    log_debug("Offset Phase set to 0 and Amplitude set to 256");
  }
}

// The host gives one offset for all channels.
void set_tuning_parameters(ChipDriver& chip, const Tuning& tuning) {
  EngineMessage& message = chip.work_message;
  const uint16_t offset = tuning.host.channel_offsets[0];
  const PhaseWords& tx = tuning.host.tx_phases;
  const PhaseWords& cor = tuning.cor_words;
  const int16_t phase_a = wrap16(tuning.host.offset_phases[0]);
  const int16_t phase_b = wrap16(tuning.host.offset_phases[1]);

  log_debug("Set Sensor Tuning Paramaters From PLS ");
  log_debug("*****offset from PLS = %d", offset);
  msg_write_channel_setting(message, setting_address::all_channels,
                            channel_setting_value(tuning.offset_setting, offset));
  msg_write_regs(message, reg::tx_phase, tx);
  log_debug("***** TX Phases from PLS = %u %u %u %u", tx[0], tx[1], tx[2], tx[3]);
  msg_write_regs(message, reg::cor_phase, cor);
  log_debug("***** COR Phases from PLS = %u %u %u %u", cor[0], cor[1], cor[2], cor[3]);
  log_debug("***** OFFSET Phases from PLS= %d %d", phase_a, phase_b);
  msg_write_offset_waveform(chip, phase_a, phase_b);
  log_debug("***** All Parameters from PLS are set");
}

}  // namespace

std::span<const Sweep> tuning_sweeps() { return sweeps; }

int setup_sensor_tuning(ChipDriver& chip, Tuning& tuning) {
  const TuningConditions& conditions = tuning.conditions;
  log_debug("Sensor Tuning Init");
  EngineMessage& message = begin_message(chip);
  msg_write_tuning_conditions(chip, conditions);
  log_debug("  DCOCTL0 = %04hX   DCOCTL1 = %04hX ", chip.dco_control[0], chip.dco_control[1]);
  log_debug("sensor tuning @ freq %d, cycle count %d, g select %d", conditions.frequency,
            conditions.cycle_count, conditions.gain_select);
  msg_write_waveform_for(chip, tuning.kind);
  message_add_marker(message, Marker::sensor_tuning);
  msg_start_scan(message);
  return send_message(chip);
}

int finish_sensor_tuning(ChipDriver& chip, const Tuning& tuning) {
  EngineMessage& message = begin_message(chip);
  set_tuning_parameters(chip, tuning);
  msg_write_reg16(message, reg::frame_mode, reg_value::frame_mode_normal);
  msg_start_scan(message);
  if (send_message(chip) < 0) return -1;
  return send_report(result_report_id(TuningKind::host_settings), {});
}

void msg_start_full_tuning(ChipDriver& chip, Tuning& tuning) {
  msg_clear_front_end(chip, tuning);
  msg_write_offset_waveform(chip, 0, 0);
}

void msg_end_tuning(ChipDriver& chip) {
  msg_write_active_mode(chip.work_message, reg_value::frame_mode_normal);
}

}  // namespace vexa::engine
