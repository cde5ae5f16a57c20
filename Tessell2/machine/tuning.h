// Sensor tuning: the state sensor_tuning.
#pragma once

#include "Tessell2/machine/machine.h"

namespace vexa::engine {

struct Tuning {};

// For the commands full_sensor_tuning and sensor_tuning. The first changes nothing; a command that
// fails it is refused. The second starts from a new set-up, whatever was running. The chip is
// awake.
bool tuning_command_is_valid(const Engine& engine, const HostCommand& command);
void start_sensor_tuning(Engine& engine, const HostCommand& command);

void handle_tuning_record(Engine& engine, const EngineRecord& record);

}  // namespace vexa::engine
