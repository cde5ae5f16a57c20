#include "Tessell2/runtime/lifecycle.h"

#include "Tessell2/runtime/configuration.h"
#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/engine_commands.h"
#include "Tessell2/runtime/protocol.h"

namespace vexa::engine {
namespace {

constexpr uint32_t ready_timeout_ms = 5000;
constexpr uint32_t stop_timeout_ms = 5000;

void serve_ring(Engine& engine) {
  ChipLink& link = engine.link;
  EngineMessage buffer;
  while (!link.stopping) {
    link.ring.ring_event.wait();
    dispatch_queued_messages(link.ring, buffer, [&](const EngineRecord& record) {
      if (link.stopping) return;
      adopt_changed_settings(engine.store, engine.settings, freq_config_in_use(engine.chip));
      descriptor.handle_record(engine, record);
    });
  }
}

int receive_thread(Engine& engine) {
  // Whatever the frames before a new start did, the frames after it are processed as after the
  // first start.
  clear_processing_state(engine.pipeline);
  engine.chip.hop_requested = false;  // a hop that the noise of those frames asked for
  if (init_engine_state(engine) != 0) {
    log_error("Failed to initialize tessell");
    return 1;
  }
  refresh_config_record(engine.store);
  const ChipConfiguration& chip = engine.settings.chip;
  send_setup_packets(chip.row, chip.col, chip.row_array, chip.col_array);
  serve_ring(engine);
  return 0;
}

bool prepare_file_format(SettingsStore& store) {
  const platform::Guard guard(store.lock);
  return prepare_config_file(store.file);
}

void withdraw_ready_signal(Lifecycle& lifecycle) {
  lifecycle.chip_ready = false;
  lifecycle.ready_event.reset();
}

bool restart_receive_thread(Engine& engine) {
  if (!shutdown_engine(engine)) return false;
  Lifecycle& lifecycle = engine.lifecycle;
  withdraw_ready_signal(lifecycle);
  lifecycle.reset_awaits_ready = false;
  clear_stop(engine.link);
  return lifecycle.receive_thread.start(
      [&engine] { guarded_and_logged(1, [&engine] { return receive_thread(engine); }); });
}

void finish_reset(Engine& engine) {
  engine.link.engine_running = true;
  refresh_config_record(engine.store);
  send_config_status_report();
}

// Both the reset and the receive thread try this, so it happens whichever of them comes last.
void finish_deferred_reset(Engine& engine) {
  Lifecycle& lifecycle = engine.lifecycle;
  if (lifecycle.chip_ready && lifecycle.reset_awaits_ready.exchange(false)) finish_reset(engine);
}

}  // namespace

int start_engine(Engine& engine, const Callbacks& callbacks) {
  if (!callbacks.send_cb || !callbacks.report_cb || !callbacks.log_cb) {
    engine.link.engine_running = false;
    store_callbacks(callbacks);
    // This is how a host takes its callbacks back before it goes away.
    await_callbacks(stop_timeout_ms);
    return -1;
  }
  // The start would wait for the very thread that has made the callback.
  if (inside_callback()) return -1;

  const platform::Guard guard(engine.lifecycle.start_lock);
  engine.link.engine_running = false;
  store_callbacks(callbacks);
  if (!prepare_file_format(engine.store) || !restart_receive_thread(engine)) return -1;
  if (!engine.lifecycle.ready_event.wait(ready_timeout_ms)) return -1;
  engine.link.engine_running = true;
  return 0;
}

void reset_engine(Engine& engine) {
  Lifecycle& lifecycle = engine.lifecycle;
  send_sync_packet();
  const HostCommand chip_reset{command_id::chip_reset};
  if (engine.link.engine_running.exchange(false)) {
    withdraw_ready_signal(lifecycle);
    queue_host_command(engine.link.ring, chip_reset);
  } else {
    handle_engine_command(engine, chip_reset);
  }

  if (inside_callback()) {
    // The bring-up may need this thread, to run it or to deliver the chip's replies.
    lifecycle.reset_awaits_ready = true;
    finish_deferred_reset(engine);
  } else if (lifecycle.ready_event.wait(ready_timeout_ms)) {
    finish_reset(engine);
  } else {
    log_error("Failed to reset!");
  }
}

void signal_chip_not_ready(Engine& engine) {
  withdraw_ready_signal(engine.lifecycle);
  engine.link.engine_running = false;
}

void signal_chip_ready(Engine& engine) {
  engine.lifecycle.chip_ready = true;
  engine.lifecycle.ready_event.set();
  finish_deferred_reset(engine);
}

bool shutdown_engine(Engine& engine) {
  request_stop(engine.link);
  // In this order: the receive thread is the one that starts the other.
  return engine.lifecycle.receive_thread.join(stop_timeout_ms) &&
         engine.link.interrupt_thread.join(stop_timeout_ms);
}

}  // namespace vexa::engine
