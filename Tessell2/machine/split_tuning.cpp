// The tuning of the chips that can drive a split part. That part has an offset phase of its own,
// and COR delays of its own in bits 8 to 14 of the COR words.

#include "Tessell2/chip/builders.h"
#include "Tessell2/machine/measurement.h"
#include "Tessell2/machine/tuning_programs.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint16_t split_delay_bits = 0x7F00;

// A split sweep that follows needs its bits clear.
bool keeps_split_delays(const ChipDriver& chip, const Tuning& tuning) {
  return tuning.kind == TuningKind::cor_phase ||
         (variant::full_tuning_keeps_unused_split_delays && !has_split_part(chip.layout));
}

void write_main_cor_choices(ChipDriver& chip, Tuning& tuning, Words choices) {
  const uint16_t kept = keeps_split_delays(chip, tuning) ? split_delay_bits : 0;
  for (size_t group = 0; group < choices.size(); ++group) {
    tuning.cor_base_words[group] = choices[group] | (tuning.cor_words[group] & kept);
  }
  write_cor_phases(chip, tuning, tuning.cor_base_words);
}

// A single sweep has no main choices to build on, and takes the `kept` bits of the chip's words.
void write_split_delays(ChipDriver& chip, Tuning& tuning, Words delays, uint16_t kept) {
  PhaseWords words = tuning.cor_base_words;
  for (size_t group = 0; group < words.size(); ++group) {
    if (tuning.kind == TuningKind::split_cor_phase) words[group] = tuning.cor_words[group] & kept;
    words[group] |= low16(delays[group] << 8);
  }
  write_cor_phases(chip, tuning, words);
}

void write_split_cor_setting(ChipDriver& chip, Tuning& tuning, Words delays) {
  write_split_delays(chip, tuning, delays, variant::cor_bits_during_split_sweep);
}

void write_split_cor_choices(ChipDriver& chip, Tuning& tuning, Words delays) {
  write_split_delays(chip, tuning, delays, variant::cor_bits_after_split_sweep);
}

void write_split_offset_phase(ChipDriver& chip, Tuning&, Words phase) {
  msg_write_regs(chip.work_message, reg::split_offset_phase, phase);
}

constexpr std::array<uint8_t, 2> all_sense_channels{0, max_cols};
constexpr SweepRule split_cor_phase_rule{cor_phase_rule.range, Lines::split_columns,
                                         variant::cor_phase_groups, Goal::lowest};
constexpr SweepRule split_offset_phase_rule{
    {0, 31}, Lines::split_columns, all_sense_channels, Goal::highest};

constexpr std::array<Sweep, 6> sweeps{{
    {TuningKind::channel_offset, channel_offset_rule, write_common_offset, write_channel_offsets},
    {TuningKind::tx_phase, tx_phase_rule, write_tx_phases, write_tx_phases,
     msg_mute_offset_waveform},
    {TuningKind::cor_phase, cor_phase_rule, write_cor_phases, write_main_cor_choices},
    {TuningKind::split_cor_phase, split_cor_phase_rule, write_split_cor_setting,
     write_split_cor_choices},
    {TuningKind::offset_phase, offset_phase_rule, write_offset_phases, write_offset_phases,
     msg_write_first_offset_phase},
    {TuningKind::split_offset_phase, split_offset_phase_rule, write_split_offset_phase,
     write_split_offset_phase},
}};

// A full tuning writes its own at its start, and the host's settings bring theirs.
void msg_write_waveform_for(ChipDriver& chip, TuningKind kind) {
  switch (kind) {
    case TuningKind::tx_phase:
    case TuningKind::cor_phase:
    case TuningKind::split_cor_phase: return msg_mute_offset_waveform(chip);
    case TuningKind::channel_offset:
    case TuningKind::offset_phase:
    case TuningKind::split_offset_phase: return msg_write_first_offset_phase(chip);
    default: return;
  }
}

}  // namespace

std::span<const Sweep> tuning_sweeps() { return sweeps; }

int setup_sensor_tuning(ChipDriver& chip, Tuning& tuning) {
  EngineMessage& message = begin_message(chip);
  msg_write_tuning_conditions(chip, tuning.conditions);
  msg_write_waveform_for(chip, tuning.kind);
  message_add_marker(message, Marker::sensor_tuning);
  if (tuning.kind == TuningKind::cor_phase || tuning.kind == TuningKind::split_cor_phase) {
    message_add_read(message, reg::cor_phase, sizeof tuning.cor_words);
    tuning.awaits_cor_words = true;
  }
  msg_start_scan(message);
  return send_message(chip);
}

int finish_sensor_tuning(ChipDriver& chip, const Tuning& tuning) {
  const HostSettings& host = tuning.host;
  EngineMessage& message = begin_message(chip);
  msg_write_offsets(message, full_offset_setting, host.channel_offsets);
  msg_write_regs(message, reg::tx_phase, host.tx_phases);
  msg_write_regs(message, reg::cor_phase, tuning.cor_words);
  msg_write_offset_waveform(chip, wrap16(host.offset_phases[0]), wrap16(host.offset_phases[1]));
  msg_write_regs(message, reg::split_offset_phase, host.split_offset_phase);
  msg_end_tuning(chip);
  msg_start_scan(message);
  send_report(result_report_id(TuningKind::host_settings), {});
  return send_message(chip);
}

void msg_start_full_tuning(ChipDriver& chip, Tuning& tuning) {
  msg_clear_front_end(chip, tuning);
  msg_write_reg16(chip.work_message, reg::split_offset_phase, 0);
  msg_write_first_offset_phase(chip);
}

void msg_end_tuning(ChipDriver& chip) {
  msg_write_reg16(chip.work_message, reg::frame_mode, reg_value::frame_mode_normal);
}

}  // namespace vexa::engine
