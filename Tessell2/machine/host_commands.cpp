// The host commands that change the machine's state, and the start of a test that one asked for.
#include "Tessell2/machine/states.h"
#include "Tessell2/runtime/engine_commands.h"
#include "Tessell2/runtime/protocol.h"

namespace vexa::engine {
namespace {

// Wakes an idle chip for ordinary scanning, which begins with a new baseline.
bool wake_to_scan(Engine& engine) {
  // Any state but idle needs no waking and counts as success, without a new baseline. False means
  // that the waking failed and the caller should give up.
  if (engine.machine.state != EngineState::idle) return true;
  if (!wake_first(engine)) return false;
  enter_baselining(engine.machine);
  return true;
}

Handling set_operating_mode(Engine& engine, uint16_t mode) {
  // The raw number from the host is compared before it is cast, so only known modes are stored in
  // operating_mode; any other value is refused.
  const auto is = [mode](OperatingMode candidate) { return mode == static_cast<int>(candidate); };
  if (is(OperatingMode::active) || is(OperatingMode::never_idle)) {
    // Waking comes first: if it fails, the mode stays unchanged and no mode reply is sent from
    // here.
    if (!wake_to_scan(engine)) return Handling::done;
    engine.chip.operating_mode = static_cast<OperatingMode>(mode);
    send_mode_reply(mode);
  } else if (!is(OperatingMode::idle)) {
    send_refusal();
  } else if (engine.machine.state != EngineState::idle) {
    // The chip is not told, so its next frame wakes the engine again.
    enter_state(engine.machine, EngineState::idle, EngineState::active);
  }
  return Handling::go_on;
}

Handling change_frame_rates(Engine& engine, uint16_t rates) {
  // The rates are stored in every state, but only an active engine applies the active rate to the
  // chip right away.
  set_frame_rates(engine, rates);
  if (engine.machine.state == EngineState::active) {
    succeeded(engine, adjust_frame_rate(engine.chip, engine.chip.active_frame_rate),
              "frame rate adjustment failed");
  }
  return Handling::done;
}

Handling change_frequency(Engine& engine, const HostCommand& command) {
  if (engine.machine.state == EngineState::idle) {
    wake_to_scan(engine);
  } else {
    handle_engine_command(engine, command);
  }
  return Handling::done;
}

Handling run_full_self_test(Engine& engine) {
  const Machine& machine = engine.machine;
  // The constant is false for this engine, so the condition ends there and a self test is accepted
  // even while another test is pending.
  if (variant::refuses_self_test_when_busy &&
      (machine.requests.pending_test != PendingTest::none || is_test_state(machine.state))) {
    log_error("Busy processing another test/tuning request!");
    return Handling::done;
  }
  if (!wake_first(engine)) return Handling::done;
  start_full_self_test(engine);
  return Handling::go_on;
}

Handling run_sensor_tuning(Engine& engine, const HostCommand& command) {
  // The command is checked before the chip is woken, so an invalid one is refused without
  // disturbing an idle engine.
  if (!tuning_command_is_valid(engine, command)) {
    send_refusal();
    return Handling::done;
  }
  if (!wake_first(engine)) return Handling::done;
  start_sensor_tuning(engine, command);
  return Handling::go_on;
}

Handling reset_chip(Engine& engine) {
  // The state changes only after the chip has been stopped. If stopping fails, this function
  // neither enters chip_reset nor drops the pending test.
  if (succeeded(engine, stop_chip(engine.chip), "chip stop transition failed")) {
    enter_state(engine.machine, EngineState::chip_reset);
    if (variant::reset_clears_pending_test) {
      engine.machine.requests.pending_test = PendingTest::none;
    }
  }
  return Handling::done;
}

bool is_chip_reset(uint16_t id) {
  return id == command_id::chip_reset ||
         (variant::has_reset_aliases && (id == command_id::reset || id == command_id::get_status));
}

Handling run_engine_command(Engine& engine, const HostCommand& command) {
  handle_engine_command(engine, command);
  // The test looks at what is pending now, not at what this command added. A test left over from
  // an earlier command is therefore asked for again by any later command that comes this way.
  if (engine.machine.requests.pending_test == PendingTest::none) return Handling::done;
  engine.machine.test_start_requested = true;
  return Handling::go_on;
}

// An engine takes a tuning request up only at the end of a bring-up.
Handling restart_for_tuning(Engine& engine) {
  run_init1(engine);
  return Handling::done;
}

Handling start_pending_test(Engine& engine) {
  // Cleared before the test state is entered, so one request leads to one start. The pending test
  // itself is not cleared here.
  engine.machine.test_start_requested = false;
  enter_test_mode_state(engine);
  return Handling::go_on;
}

Handling start_pending_test_from_idle(Engine& engine, PendingTest test) {
  if (test == PendingTest::sensor_tuning) return restart_for_tuning(engine);
  // With nothing pending the chip is not woken, and control goes straight to start_pending_test.
  if (test != PendingTest::none) {
    log_debug("Force Active Mode!");
    // Taken back before waking, so a failed wake does not leave the start request standing.
    engine.machine.test_start_requested = false;
    if (!wake_first(engine)) return Handling::done;
  }
  return start_pending_test(engine);
}

}  // namespace

Handling handle_host_command(Engine& engine, const HostCommand& command) {
  // The reset is recognised ahead of the extra commands and the switch, so neither of them can
  // claim its id.
  if (is_chip_reset(command.id)) return reset_chip(engine);
  // A call in a discarded branch needs a declaration but no definition, so an engine without the
  // extra records can link without handle_extra_command.
  if constexpr (variant::has_extra_records) {
    if (const auto handling = handle_extra_command(engine, command)) return *handling;
  }
  switch (command.id) {
    case command_id::set_operating_mode:
      // The count is checked before words[0] is read, since a command may arrive without any
      // words.
      if (!require_words(command, 1)) return Handling::done;
      return set_operating_mode(engine, command.words[0]);
    case command_id::set_frame_rates:
      if (!require_words(command, 1)) return Handling::done;
      return change_frame_rates(engine, command.words[0]);
    case command_id::change_frequency: return change_frequency(engine, command);
    case command_id::full_self_test: return run_full_self_test(engine);
    // Both ids take the same path; the command is passed along whole, so the functions called can
    // still tell a full tuning from a single one.
    case command_id::full_sensor_tuning:
    case command_id::sensor_tuning: return run_sensor_tuning(engine, command);
    default: return run_engine_command(engine, command);
  }
}

Handling dispatch_pending_test(Engine& engine) {
  Machine& machine = engine.machine;
  // This engine remembers the request: in a state that falls to the default case, such as
  // bring_up, the flag survives and the test can start from a later state. Without that trait the
  // flag is dropped here, whatever the state.
  if (!variant::remembers_test_start) machine.test_start_requested = false;
  const PendingTest test = machine.requests.pending_test;

  switch (machine.state) {
    case EngineState::active:
      if (variant::restarts_for_tuning_when_active && test == PendingTest::sensor_tuning) {
        return restart_for_tuning(engine);
      }
      return start_pending_test(engine);
    case EngineState::idle: return start_pending_test_from_idle(engine, test);
    case EngineState::after_test:
      // The test state is entered before the scan starts, so the first new frame already meets it.
      // The result is dropped because this case answers done, where start_pending_test answers
      // go_on.
      start_pending_test(engine);
      start_scan(engine.chip);
      return Handling::done;
    case EngineState::drive_test:
    case EngineState::sense_test:
    case EngineState::pixel_test:
    case EngineState::sensor_tuning:
      machine.test_start_requested = false;  // the request stays pending, and is not started
      return Handling::go_on;
    default: return Handling::go_on;
  }
}

}  // namespace vexa::engine
