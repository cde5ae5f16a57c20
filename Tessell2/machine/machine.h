// The record handler: one state machine, which every record off the ring passes through. It never
// waits: it sends the chip a message, and the answer comes as further records. The state diagram is
// in docs/architecture.md.
#pragma once

#include <atomic>

#include "Tessell2/chip/operations.h"

namespace vexa::engine {

struct Engine;

enum class EngineState : uint32_t {
  bring_up = 0,
  transition = 1,  // to active from bring_up, by a new baseline; to idle from active
  active = 2,
  idle = 3,
  frequency_scan = 5,
  drive_test = 6,
  sense_test = 7,
  pixel_test = 8,
  sensor_tuning = 9,
  chip_reset = 10,
  after_test = 11,
};

enum class PendingTest : uint32_t {
  none,
  drive_offset,
  drive_test,
  single_drive_test,
  sense_offset,
  sense_test,
  single_sense_test,
  pixel_offset,
  pixel_test,
  sensor_tuning,
};

inline constexpr uint16_t default_test_pattern = 0xAAAA;

// What the host has asked for and the handler has yet to do. While the engine is stopped, commands
// set these on the host's thread.
struct Requests {
  std::atomic<PendingTest> pending_test = PendingTest::none;
  std::atomic<uint16_t> cli_test_frames = 0;
  std::atomic<uint16_t> cli_test_parameter = 0;
  std::atomic<uint16_t> manual_frequency = 0;  // 0.1 kHz; 0 if there is no request
};

struct FrequencyScan {
  bool mode_marker_seen = false;
  int scan_index = 0;
  ScanNoise scan_noise{};
  uint64_t due_time_ms = 0;  // no scan starts until this has passed
  uint32_t interval_ms = 0;
};

struct HsyncTest {
  bool active = false;
  uint64_t start_time_ms = 0;
};

struct Machine {
  // A state knows its first record by a previous_state other than itself. They are atomic for
  // restart_transition(), which a host command can reach.
  std::atomic<EngineState> state = EngineState::bring_up;
  std::atomic<EngineState> previous_state = EngineState::bring_up;
  std::atomic<uint8_t> state_step = 0;

  Requests requests;
  bool test_start_requested = false;
  bool hop_baseline_wait = false;  // frames are still those of the old frequency
  bool halted = false;             // a reload has failed; only a new start of the engine goes on

  std::atomic<uint16_t> idle_timeout_ms = 0;
  uint64_t idle_timer_start_ms = 0;

  FrequencyScan scan;
  HsyncTest hsync;

  // The test, tuning or frequency scan that has set the chip up and has not come to its end.
  std::optional<EngineState> unfinished_setup;
};

// Both begin at step 0. The first records the state that it leaves as the previous one.
void enter_state(Machine& machine, EngineState state);
void enter_state(Machine& machine, EngineState state, EngineState previous_state);
// The next frame becomes the baseline.
void enter_baselining(Machine& machine);
// The same, unless the chip is being brought up or reset, which ends in baselining anyway.
void restart_transition(Machine& machine);

void handle_record(Engine& engine, const EngineRecord& record);

// Starts the bring-up, and tries its first step every second until the chip takes it.
void run_init1(Engine& engine);

// The failure rule. If `result` is negative, logs "<what> (result)(errno)", starts the bring-up
// again and returns false: the caller is done with the record.
bool succeeded(Engine& engine, int result, const char* what);

}  // namespace vexa::engine
