// The chip's side of sensor tuning: the sweeps, and the register programs around them.
#pragma once

#include <numeric>

#include "Tessell2/machine/tuning.h"

namespace vexa::engine {

// Appends one value for each group of a sweep to the work message.
using SettingWriter = void (*)(ChipDriver& chip, Tuning& tuning, Words values);

struct Sweep {
  TuningKind kind;
  SweepRule rule;
  SettingWriter write_setting;  // the same value in every group
  SettingWriter write_choices;
  // Appends what a full tuning must change before this sweep, if anything.
  void (*prepare)(ChipDriver& chip) = nullptr;
  // Debug lines: a setting and its averages; the choices.
  const char* setting_line = nullptr;
  const char* choice_line = nullptr;
};

// Each chip generation defines these.

// In the order of a full tuning.
std::span<const Sweep> tuning_sweeps();

// Each builds and executes a message; 0 or -1.
int setup_sensor_tuning(ChipDriver& chip, Tuning& tuning);
int finish_sensor_tuning(ChipDriver& chip, const Tuning& tuning);  // writes the host's settings

// Each appends to the work message: every swept setting at its first value, and the way back to
// normal scanning.
void msg_start_full_tuning(ChipDriver& chip, Tuning& tuning);
void msg_end_tuning(ChipDriver& chip);

// They are made of these.

inline constexpr auto each_sense_channel = [] {
  std::array<uint8_t, max_cols + 1> bounds{};
  std::iota(bounds.begin(), bounds.end(), uint8_t{0});
  return bounds;
}();

inline constexpr SweepRule channel_offset_rule{
    {0, 31}, Lines::columns, each_sense_channel, Goal::nearest_zero};
inline constexpr SweepRule tx_phase_rule{
    {0, 31}, Lines::rows, variant::tx_phase_groups, Goal::lowest};
inline constexpr SweepRule cor_phase_rule{
    {0, 127}, Lines::main_columns, variant::cor_phase_groups, Goal::lowest};
inline constexpr SweepRule offset_phase_rule{
    {-16, 15}, Lines::main_columns, variant::offset_phase_groups, Goal::highest};

void write_common_offset(ChipDriver& chip, Tuning& tuning, Words offsets);
void write_channel_offsets(ChipDriver& chip, Tuning& tuning, Words offsets);
void write_tx_phases(ChipDriver& chip, Tuning& tuning, Words phases);
void write_cor_phases(ChipDriver& chip, Tuning& tuning, Words phases);
void write_offset_phases(ChipDriver& chip, Tuning& tuning, Words phases);

void msg_write_offsets(EngineMessage& message, uint16_t offset_setting, Words offsets);

// The phase table holds the offset waveform. It is muted while the TX and COR phases are swept.
void msg_write_offset_waveform(ChipDriver& chip, int16_t phase_a, int16_t phase_b);
void msg_write_first_offset_phase(ChipDriver& chip);
void msg_mute_offset_waveform(ChipDriver& chip);

// Stops the chip, and sets the tuning's frequency, cycle count and gain.
void msg_write_tuning_conditions(ChipDriver& chip, const TuningConditions& conditions);
// Sets the channel offsets and the TX and COR phases to 0.
void msg_clear_front_end(ChipDriver& chip, Tuning& tuning);

// A sweep's two reports, and the answer to the host's settings, carry the kind in their ids.
constexpr uint16_t setting_report_id(TuningKind kind) {
  return 0x0100 | static_cast<uint16_t>(kind);
}
constexpr uint16_t result_report_id(TuningKind kind) {
  return 0x0200 | static_cast<uint16_t>(kind);
}

}  // namespace vexa::engine
