#include "Tessell2/machine/machine.h"

#include <cerrno>

#include "Tessell2/machine/states.h"
#include "Tessell2/runtime/configuration.h"
#include "Tessell2/runtime/protocol.h"

namespace vexa::engine {
namespace {

Handling check_for_chip_reset(Engine& engine, const EngineRecord& record) {
  const auto frame = as_frame(record);
  if (!frame || !(frame->status & QueuedFrame::chip_was_reset)) return Handling::go_on;
  log_debug("RESET Triggered!!");
  run_init1(engine);
  return Handling::done;
}

// What applies in every state.
Handling handle_in_any_state(Engine& engine, const EngineRecord& record) {
  if (const auto command = as_host_command(record)) {
    if (handle_host_command(engine, *command) == Handling::done) return Handling::done;
  }
  if (engine.machine.test_start_requested && dispatch_pending_test(engine) == Handling::done) {
    return Handling::done;
  }
  if (variant::has_chip_reset_bit && check_for_chip_reset(engine, record) == Handling::done) {
    return Handling::done;
  }
  // Here, so that a command which overtakes the echo cannot leave the next baselining waiting.
  if (is_marker_echo(record, Marker::frequency_changed)) engine.machine.hop_baseline_wait = false;

  if constexpr (variant::has_extra_records) return handle_extra_record(engine, record);
  return Handling::go_on;
}

void handle_chip_reset(Engine& engine, const EngineRecord& record) {
  if (!is_marker_echo(record, Marker::chip_stopped)) return;
  if (load_and_init_config(engine) != 0) {
    engine.machine.halted = true;
    signal_chip_not_ready(engine);
    log_error("re-loading configuration FAILED!");
    return;
  }
  if constexpr (variant::reports_mode_after_reset) {
    send_mode_reply(static_cast<uint16_t>(engine.chip.operating_mode.load()));
  }
  run_init1(engine);
}

void handle_state(Engine& engine, const EngineRecord& record) {
  switch (engine.machine.state) {
    case EngineState::bring_up: return handle_bring_up(engine, record);
    case EngineState::transition: return handle_transition(engine, record);
    case EngineState::active: return handle_active(engine, record);
    case EngineState::idle: return handle_idle(engine, record);
    case EngineState::drive_test:
    case EngineState::sense_test:
    case EngineState::pixel_test: return handle_test_record(engine, record);
    case EngineState::sensor_tuning: return handle_tuning_record(engine, record);
    case EngineState::chip_reset: return handle_chip_reset(engine, record);
    case EngineState::after_test: start_scan(engine.chip); return;
    case EngineState::frequency_scan:
      if constexpr (variant::has_frequency_scan) return handle_frequency_scan(engine, record);
      break;
  }
  run_init1(engine);  // a state that this engine does not have
}

}  // namespace

void handle_record(Engine& engine, const EngineRecord& record) {
  if (engine.machine.halted) return;
  if (handle_in_any_state(engine, record) == Handling::go_on) handle_state(engine, record);
}

void enter_state(Machine& machine, EngineState state, EngineState previous_state) {
  machine.previous_state = previous_state;
  machine.state = state;
  machine.state_step = 0;
}

void enter_state(Machine& machine, EngineState state) {
  enter_state(machine, state, machine.state);
}

void enter_baselining(Machine& machine) {
  enter_state(machine, EngineState::transition, EngineState::bring_up);
}

bool succeeded(Engine& engine, int result, const char* what) {
  if (result >= 0) return true;
  log_error("%s (%d)(%x)", what, result, static_cast<unsigned>(errno));
  run_init1(engine);
  return false;
}

}  // namespace vexa::engine
