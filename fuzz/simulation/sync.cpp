/*
 * Makes locks and events from plain fields. They need no atomics, as the simulated threads share
 * one real thread and keep their turn until they wait in wait_until().
 */
#include "platform/sync.h"

#include <utility>

#include "fuzz/simulation/simulation.h"
#include "platform/thread.h"

namespace vexa::platform {

struct Lock::Native {
  ThreadId owner = 0;
  int depth = 0;
};

Lock::Lock() : native_(std::make_unique<Native>()) {}
Lock::~Lock() = default;

void Lock::lock() {
  while (!try_lock()) fuzz::wait_until([this] { return native_->depth == 0; });
}

bool Lock::try_lock() {
  // The owner counts only while depth is above 0, so unlock() need not clear it. The same thread
  // may lock again, and must unlock as often.
  if (native_->depth > 0 && native_->owner != current_thread_id()) return false;
  *native_ = {current_thread_id(), native_->depth + 1};
  return true;
}

void Lock::unlock() { --native_->depth; }

struct Event::Native {
  bool signalled = false;
};

Event::Event() : native_(std::make_unique<Native>()) {}
Event::~Event() = default;

void Event::set() { native_->signalled = true; }
void Event::reset() { native_->signalled = false; }

bool Event::wait(uint32_t timeout_ms) {
  fuzz::wait_until([this] { return native_->signalled; }, timeout_ms);
  // Taking the signal clears it, so one set() lets one wait() through; false means that the time
  // ran out.
  return std::exchange(native_->signalled, false);
}

}  // namespace vexa::platform
