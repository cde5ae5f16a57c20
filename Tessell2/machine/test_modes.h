// The manufacturing tests: the states drive_test, sense_test and pixel_test. Each test has an
// OFFSET pass with the drive off and a TEST pass with it on. A pass sets the chip up, awaits the
// set-up's marker and averages frames. A CliTest is one pass; the FullSelfTest is all six.
#pragma once

#include "Tessell2/machine/machine.h"
#include "Tessell2/machine/test_frames.h"

namespace vexa::engine {

struct TestModes {
  // The request that runs, as it was at its start. Without a CliTest it is the FullSelfTest.
  PendingTest cli_test = PendingTest::none;
  uint16_t frames_per_pass = 0;
  uint16_t parameter = 0;  // of a drive test: its pattern
  bool first_setup_done = false;

  bool mode_marker_seen = false;
  uint16_t test_round = 0;  // frames that the pass has taken
  std::array<int32_t, max_pixels> test_accumulator{};
  TestFrame current_test_frame{};
  TestFrame offset_frame{};  // the average of the last OFFSET pass
};

constexpr bool is_test_state(EngineState state) {
  return state >= EngineState::drive_test && state <= EngineState::pixel_test;
}

// Enters the state of the pending test. A pending tuning request is dropped.
void enter_test_mode_state(Engine& engine);

// Starts the FullSelfTest from its first set-up, whatever was running. The chip is awake.
void start_full_self_test(Engine& engine);

// The step of all three states.
void handle_test_record(Engine& engine, const EngineRecord& record);

}  // namespace vexa::engine
