// The manufacturing tests: the states drive_test, sense_test and pixel_test.
#pragma once

#include "Tessell2/machine/machine.h"

namespace vexa::engine {

struct TestModes {};

// Enters the state of the pending test. A pending tuning request is dropped.
void enter_test_mode_state(Engine& engine);

// Starts the FullSelfTest from its first set-up, whatever was running. The chip is awake.
void start_full_self_test(Engine& engine);

// The step of all three states.
void handle_test_record(Engine& engine, const EngineRecord& record);

}  // namespace vexa::engine
