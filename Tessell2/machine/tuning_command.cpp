// The host commands that start a tuning.

#include "Tessell2/machine/measurement.h"
#include "Tessell2/machine/tuning.h"
#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// The chip takes the low byte of the cycle count.
bool read_conditions(WireReader& words, TuningConditions& conditions) {
  conditions = {words.u16(), words.u16(), words.u16(), words.u16()};
  return low8(conditions.cycle_count) != 0 && conditions.frames_per_setting != 0;
}

// A count, and so many words.
bool read_array(WireReader& words, std::span<uint16_t> field) {
  const uint16_t count = words.u16();
  if (count > field.size()) return false;
  words.array(field.first(count));
  return true;
}

bool read_host_settings(WireReader& words, Tuning& tuning) {
  HostSettings& host = tuning.host;
  return read_array(words, host.channel_offsets) && read_array(words, host.tx_phases) &&
         read_array(words, tuning.cor_words) && read_array(words, host.offset_phases) &&
         (!variant::tunes_split_part || read_array(words, host.split_offset_phase));
}

bool read_sensor_tuning(WireReader& words, Tuning& tuning) {
  tuning.kind = static_cast<TuningKind>(words.u16());
  switch (tuning.kind) {
    case TuningKind::full: return read_conditions(words, tuning.conditions);
    case TuningKind::host_settings:
      return read_conditions(words, tuning.conditions) && read_host_settings(words, tuning);
    default: return true;
  }
}

// False, with `tuning` half changed, if the command is not valid.
bool read_command(const HostCommand& command, Tuning& tuning) {
  WireReader words(wire_bytes(command.words));
  if (command.id == command_id::sensor_tuning) {
    return read_sensor_tuning(words, tuning) && words.ok();
  }
  tuning.conditions.frequency = words.u16();
  if (variant::full_tuning_command_sets_kind) tuning.kind = TuningKind::full;
  return words.ok();
}

}  // namespace

bool tuning_command_is_valid(const Engine& engine, const HostCommand& command) {
  Tuning trial = engine.tuning;
  return read_command(command, trial);
}

void start_sensor_tuning(Engine& engine, const HostCommand& command) {
  read_command(command, engine.tuning);
  if (command.id == command_id::sensor_tuning) {
    const TuningConditions& conditions = engine.tuning.conditions;
    trace_measurement("Sensor tuning @ freq %u, cycle, %u, gsel %u, num_frames_to_average %u",
                      conditions.frequency, conditions.cycle_count, conditions.gain_select,
                      conditions.frames_per_setting);
  }
  // A test that this interrupts stays pending. It is taken up again later, with a set-up of its
  // own.
  enter_state(engine.machine, EngineState::sensor_tuning, EngineState::active);
}

}  // namespace vexa::engine
