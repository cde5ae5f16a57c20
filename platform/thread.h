#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sync.h"

namespace vexa::platform {

enum class Priority { normal, highest };

// Names a running thread; never 0.
using ThreadId = uintptr_t;
ThreadId current_thread_id();

// A thread that its library can stop while it is being unloaded. One thread at a time may use a
// Thread object.
class Thread {
 public:
  Thread();
  // Leaves no thread behind: a body that has not been joined gets a last five seconds. After that
  // Windows ends it by force, since its code is about to be unmapped; Linux waits on.
  ~Thread();

  // Runs `body`, which must not throw, and returns once the thread is alive. False if the system
  // has no thread to give, or if the previous body has not been joined.
  [[nodiscard]] bool start(std::function<void()> body, Priority priority = Priority::normal);

  // Waits until the body has returned and the thread has left this library's code for good. Safe
  // under the loader lock. True if nothing was started; false after the time-out, and at once when
  // the thread itself calls it.
  bool join(uint32_t timeout_ms = wait_forever);

  // Started and not yet joined.
  bool started() const { return native_ != nullptr; }

 private:
  static constexpr uint32_t last_wait_ms = 5000;

  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vexa::platform
