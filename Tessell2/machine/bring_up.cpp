// The chip's bring-up: each step awaits one answer and sends the next message.
#include <cerrno>

#include "Tessell2/machine/measurement.h"
#include "Tessell2/machine/states.h"
#include "common/fixed_point.h"
#include "platform/clock.h"
#include "registers.h"

namespace vexa::engine {
namespace {

// Each step is named for the answer it awaits, not for the message it sends. The order is the
// order of the bring-up, because moving on just adds one to the stored number; a new step must
// stand exactly where its answer arrives.
enum class InitSubStep : uint8_t {
  nmin_status,
  nmin_count,
  nmax_status,
  nmax_count,
  configured,
  afe_status,
  calibration_words,
  ready,
};

constexpr uint16_t dco_calibration_failed = 1 << 0;
constexpr uint16_t afe_calibration_failed = 1 << 1;
constexpr uint32_t retry_interval_ms = 1000;

InitSubStep current_step(const Machine& machine) {
  return static_cast<InitSubStep>(machine.state_step.load());
}

// Each of the steps returns whether the bring-up moves on to the next.

bool calibration_passed(Engine& engine, const EngineRecord& record, uint16_t failure_bit,
                        const char* failure_text) {
  // A record that is not this register's answer returns false and so leaves the step waiting. A
  // failure returns false too, so that the caller does not add a step to the bring-up that
  // run_init1 has just begun again.
  const auto status = as_register_data(record, reg::afe_control, 1);
  if (!status) return false;
  if (!(status->front() & failure_bit)) return true;
  log_error("%s", failure_text);
  run_init1(engine);
  return false;
}

bool take_dco_count(const EngineRecord& record, uint16_t& count) {
  const auto data = as_register_data(record, reg::dco_count, 1);
  // The register gives half the count: 0x0400 read becomes 2048. Only the low 16 bits of the
  // doubled value are kept. Without matching data, count stays as it was.
  if (data) count = low16(2 * data->front());
  return data.has_value();
}

bool take_nmin(Engine& engine, const EngineRecord& record) {
  ChipDriver& chip = engine.chip;
  if (!take_dco_count(record, chip.dco_nmin)) return false;
  log_debug("DCO Min = %d", chip.dco_nmin);
  return succeeded(engine, start_dco_nmax(chip), "init 5 failed");
}

bool take_nmax(Engine& engine, const EngineRecord& record) {
  ChipDriver& chip = engine.chip;
  // Both limits are in the driver once this succeeds, which is why the configuration is written
  // only now and not after Nmin.
  if (!take_dco_count(record, chip.dco_nmax)) return false;
  log_debug("  NMIN = %d   NMAX = %d", chip.dco_nmin, chip.dco_nmax);
  return succeeded(engine, write_chip_configuration(chip), "init 6 failed");
}

void finish_bring_up(Engine& engine, Words calibration_words) {
  for (size_t i = 0; i < calibration_words.size(); ++i) {
    log_debug(" CD%d = 0x%04hX", static_cast<int>(i), calibration_words[i]);
  }
  Machine& machine = engine.machine;
  ChipDriver& chip = engine.chip;
  // Read once, so that what finish_init is told and the state entered below cannot disagree.
  const bool tuning_follows = machine.requests.pending_test == PendingTest::sensor_tuning;
  if (!succeeded(engine, finish_init(chip, tuning_follows), "init 6 failed")) return;

  if (tuning_follows) {
    if (variant::announces_tuning_after_bring_up) log_debug("Entering Sensor Tuning Mode");
    enter_state(machine, EngineState::sensor_tuning);
  } else {
    // The step is advanced here and not through run_step's result, because the tuning branch has
    // already left the bring-up and must not have its step count raised.
    ++machine.state_step;
  }
  if (variant::bring_up_clears_pending_test) machine.requests.pending_test = PendingTest::none;
  forget_test_setups(chip);
  // The signal comes last, so that whoever waits for it finds the state, the step and the test
  // set-ups settled.
  signal_chip_ready(engine);
}

bool run_step(Engine& engine, const EngineRecord& record) {
  switch (current_step(engine.machine)) {
    // A passed DCO status sends nothing: the step moves on and the count is simply the next answer
    // awaited. The same holds for Nmax.
    case InitSubStep::nmin_status:
      return calibration_passed(engine, record, dco_calibration_failed,
                                "DCO calibration failed (Nmin)");
    case InitSubStep::nmin_count: return take_nmin(engine, record);
    case InitSubStep::nmax_status:
      return calibration_passed(engine, record, dco_calibration_failed,
                                "DCO calibration failed (Nmax)");
    case InitSubStep::nmax_count: return take_nmax(engine, record);
    case InitSubStep::configured:
      // The echo is tested first, so the calibration is started by the marker alone and not by
      // other records that arrive in between.
      return is_marker_echo(record, Marker::configured) &&
             succeeded(engine, start_afe_calibration(engine.chip), "init 2 failed");
    case InitSubStep::afe_status:
      return calibration_passed(engine, record, afe_calibration_failed, "AFE calibration failed") &&
             succeeded(engine, read_calibration_words(engine.chip), "init 3 failed");
    case InitSubStep::calibration_words:
      if (const auto words =
              as_register_data(record, reg::calibration_words, calibration_word_count)) {
        finish_bring_up(engine, *words);
      }
      return false;
    case InitSubStep::ready:
      // No record comes before the host has set the engine running.
      log_debug("%s init end", variant::generation_name);
      // The first record in this step, whatever it holds, only triggers the change of state; its
      // contents are not used.
      enter_baselining(engine.machine);
      return false;
  }
  // Reached only with a step number beyond ready, which no case matches; the bring-up then starts
  // over.
  run_init1(engine);
  return false;
}

}  // namespace

void handle_bring_up(Engine& engine, const EngineRecord& record) {
  if (run_step(engine, record)) ++engine.machine.state_step;
}

void run_init1(Engine& engine) {
  Machine& machine = engine.machine;
  // A drive or sense test that is cut short would leave the board stepping through the lines, and
  // its frames would never fit the scan that the bring-up sets up.
  end_board_test(engine.chip, machine.state);
  // The state first: from here on commands run on the host's thread, and must find it.
  enter_state(machine, EngineState::bring_up, EngineState::bring_up);
  signal_chip_not_ready(engine);

  // Tries about once a second until the first message succeeds or the link is stopping. Waiting on
  // the stop event instead of sleeping lets a stop cut the pause short. When the link stops, the
  // lines below still run, so the machine's fields are reset in either case.
  for (int result; !engine.link.stopping && (result = build_init1_message(engine.chip)) < 0;) {
    log_error("init 1 failed (%d)(%x)", result, static_cast<unsigned>(errno));
    engine.link.stop_event.wait(retry_interval_ms);
    // The answer found the ring full, and no other thread will empty it.
    clear_ring(engine.link.ring);
  }
  // The next frequency scan thus counts as due at once, whereas finish_scan puts it a whole
  // interval ahead.
  machine.scan.due_time_ms = platform::milliseconds();
  machine.requests.pending_test = PendingTest::none;
  machine.hop_baseline_wait = false;
  machine.halted = false;
  machine.unfinished_setup.reset();
}

// Starts the baseline again unless the chip is down. Before the ready step the bring-up still
// awaits register answers, and leaving it then would abandon a chip that is only partly set up. At
// ready the set-up is complete, so the change is allowed.
void restart_transition(Machine& machine) {
  const EngineState state = machine.state;
  const bool chip_is_down =
      state == EngineState::chip_reset ||
      (state == EngineState::bring_up && current_step(machine) != InitSubStep::ready);
  if (!chip_is_down) enter_baselining(machine);
}

}  // namespace vexa::engine
