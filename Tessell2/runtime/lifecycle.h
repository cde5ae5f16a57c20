// Starting, resetting and stopping the engine.
#pragma once

#include <atomic>

#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/log.h"
#include "platform/thread.h"

namespace vexa::engine {

struct Engine;

struct Lifecycle {
  // Signalled from the end of a bring-up until someone takes it up, or the next one starts.
  platform::Event ready_event;
  // A reset that could not wait for the event leaves its end to the receive thread. It goes by
  // chip_ready, and leaves the event to a host thread that may be waiting as well.
  std::atomic<bool> chip_ready = false;
  std::atomic<bool> reset_awaits_ready = false;

  platform::Lock start_lock;  // one start at a time
  platform::Thread receive_thread;
};

// Stops earlier threads, starts the receive thread and waits for the chip. 0 or -1.
int start_engine(Engine& engine, const Callbacks& callbacks);

// The host's reset command: reloads the configuration and brings the chip up again.
void reset_engine(Engine& engine);

// The two ends of a bring-up, on the receive thread.
void signal_chip_not_ready(Engine& engine);
void signal_chip_ready(Engine& engine);

// Ends the engine's threads. False if one is still held up in a callback.
bool shutdown_engine(Engine& engine);

// Keeps an exception from crossing an export or ending a thread, and tells the host of it.
template <typename Body>
int guarded_and_logged(int result_after_exception, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    constexpr unsigned cpp_exception_code = 0xE06D7363;  // as Windows numbers it
    log_error("Tessell error: 0x%X", cpp_exception_code);
    return result_after_exception;
  }
}

}  // namespace vexa::engine
