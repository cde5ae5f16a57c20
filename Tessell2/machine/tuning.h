// Sensor tuning: the state sensor_tuning. It runs one sweep or all of them, or writes the settings
// that the host supplies. It changes the chip's registers, never the configuration.
#pragma once

#include "Tessell2/machine/machine.h"
#include "Tessell2/machine/sweep.h"

namespace vexa::engine {

// A kind that names none of the engine's sweeps runs them all.
enum class TuningKind : uint16_t {
  none = 0x5A,
  host_settings = 0xCA,
  channel_offset = 0xCB,
  tx_phase = 0xCC,
  cor_phase = 0xCD,
  split_cor_phase = 0xCE,
  offset_phase = 0xCF,
  split_offset_phase = 0xD1,
  full = 0xFF,
};

// How the chip scans during a tuning. Each holds until a command sets it again.
struct TuningConditions {
  uint16_t frequency = 3650;  // 0.1 kHz
  uint16_t cycle_count = 8;
  uint16_t gain_select = variant::tuning_gain_select;
  uint16_t frames_per_setting = variant::tuning_frames_per_setting;
};

// One word for each group of channels.
using PhaseWords = std::array<uint16_t, 4>;

// What a tuning of the kind host_settings writes. Words that a command leaves out stay as they are.
struct HostSettings {
  std::array<uint16_t, variant::host_channel_offsets> channel_offsets{};
  PhaseWords tx_phases{};
  std::array<uint16_t, 2> offset_phases{};
  std::array<uint16_t, 1> split_offset_phase{};
};

inline constexpr uint16_t full_offset_setting = 15;

struct Tuning {
  TuningKind kind = TuningKind::none;
  TuningConditions conditions;
  HostSettings host;
  // The gain bits of the channel settings that the offset sweep writes.
  uint16_t offset_setting = variant::tuning_offset_setting;

  PhaseWords cor_words{};       // as the host last gave them, or as they were last read
  PhaseWords cor_base_words{};  // the main choices, which the split part's delays are added to

  bool mode_marker_seen = false;
  bool awaits_cor_words = false;
  // 0 starts a full tuning, 1 and up are the sweeps, and the step after the last of them ends it.
  uint16_t step_mode = 0;
  SweepProgress progress;
};

// For the commands full_sensor_tuning and sensor_tuning. The first changes nothing; a command that
// fails it is refused. The second starts from a new set-up, whatever was running. The chip is
// awake.
bool tuning_command_is_valid(const Engine& engine, const HostCommand& command);
void start_sensor_tuning(Engine& engine, const HostCommand& command);

void handle_tuning_record(Engine& engine, const EngineRecord& record);

}  // namespace vexa::engine
