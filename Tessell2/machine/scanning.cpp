// Ordinary life: baselining, the active state, and the way into and out of idle.
#include <utility>

#include "Tessell2/machine/states.h"
#include "platform/clock.h"

namespace vexa::engine {
namespace {

// state_step on the way to idle, and in the active state.
constexpr uint8_t awaiting_idle_marker = 1;
constexpr uint8_t idle_timer_running = 1;

std::optional<QueuedFrame> as_whole_frame(const Engine& engine, const EngineRecord& record) {
  return as_frame(record, engine.chip.layout.nall());
}

void become_active(Engine& engine, const QueuedFrame& frame) {
  capture_baseline(engine.pipeline, frame.samples);
  enter_state(engine.machine, EngineState::active);
}

void take_baseline(Engine& engine, const EngineRecord& record) {
  const auto frame = as_whole_frame(engine, record);
  if (!frame || engine.machine.hop_baseline_wait) return;
  log_debug("doing Baselining");
  become_active(engine, *frame);
}

void go_idle(Engine& engine, const EngineRecord& record) {
  Machine& machine = engine.machine;
  if (machine.state_step == awaiting_idle_marker) {
    if (is_marker_echo(record, Marker::configured)) enter_state(machine, EngineState::idle);
  } else if (const auto frame = as_whole_frame(engine, record)) {
    log_debug("Going Idle!");
    if (succeeded(engine, enter_idle(engine.chip, frame->samples), "idle transition failed")) {
      machine.state_step = awaiting_idle_marker;
    }
  }
}

// A request for a configuration that is not there waits for one.
void serve_gain_scan(Engine& engine) {
  ChipDriver& chip = engine.chip;
  const int16_t index = chip.gain_scan_request;
  if (index < 0 || index >= descriptor.get_freq_config_count(engine.settings.chip)) return;
  chip.current_freq_config_index = index;
  if constexpr (variant::has_gain_scan) setup_gain_scan(chip);
  chip.gain_scan_request = -1;
}

void serve_frequency_change(Engine& engine) {
  ChipDriver& chip = engine.chip;
  Machine& machine = engine.machine;
  if (!chip.hop_requested && machine.requests.manual_frequency == 0) return;
  if (should_put_off_frequency_change(engine.pipeline)) return;

  log_debug("Nope, actually go straight to baselining");
  bool marker_follows = false;
  if constexpr (variant::has_frequency_scan) {
    if (std::exchange(chip.hop_requested, false)) marker_follows = frequency_hop(chip) == 0;
  }
  if (const uint16_t frequency = machine.requests.manual_frequency.exchange(0)) {
    marker_follows |= set_frequency_now(chip, frequency) == 0;
  }
  enter_baselining(machine);
  forget_noise(engine.pipeline);
  machine.hop_baseline_wait = variant::awaits_frequency_marker && marker_follows;
}

bool frequency_scan_is_due(const Engine& engine) {
  return noise_persists(engine.pipeline) && !engine.chip.hop_requested &&
         platform::milliseconds() > engine.machine.scan.due_time_ms;
}

void watch_idle_timeout(Engine& engine) {
  Machine& machine = engine.machine;
  if (engine.chip.operating_mode == OperatingMode::never_idle) return;
  if (touch_present(engine.pipeline)) {
    machine.state_step = 0;
  } else if (machine.state_step != idle_timer_running) {
    machine.idle_timer_start_ms = platform::milliseconds();
    machine.state_step = idle_timer_running;
  } else if (platform::milliseconds() - machine.idle_timer_start_ms >= machine.idle_timeout_ms) {
    enter_state(machine, EngineState::transition, EngineState::active);
  }
}

}  // namespace

void handle_transition(Engine& engine, const EngineRecord& record) {
  if (engine.machine.previous_state == EngineState::active) {
    go_idle(engine, record);
  } else {
    take_baseline(engine, record);
  }
}

void handle_active(Engine& engine, const EngineRecord& record) {
  const auto frame = as_whole_frame(engine, record);
  if (!frame) return;
  engine.store.frames_processed = true;
  process_frame(engine.pipeline, frame->samples);
  store_match_flags(engine.store, engine.pipeline.match_flags);
  serve_gain_scan(engine);
  serve_frequency_change(engine);

  if (variant::scans_when_noisy && frequency_scan_is_due(engine)) {
    enter_state(engine.machine, EngineState::frequency_scan, EngineState::active);
  } else if (variant::has_idle_timeout) {
    watch_idle_timeout(engine);
  }
}

// An idle chip sends a frame only when something has changed.
void handle_idle(Engine& engine, const EngineRecord& record) {
  const auto frame = as_whole_frame(engine, record);
  if (!frame) return;
  log_debug("Waking Up!");
  if (succeeded(engine, enter_active(engine.chip, false), "active transition failed")) {
    become_active(engine, *frame);
  }
}

bool wake_first(Engine& engine) {
  return engine.machine.state != EngineState::idle ||
         succeeded(engine, enter_active(engine.chip, true), "active transition failed");
}

}  // namespace vexa::engine
