/*
 * Builds Lock on a recursive mutex, and Event on a flag guarded by a mutex and a condition
 * variable. The flag remembers a set() that comes while nobody waits, and the next successful
 * wait() clears it.
 */
#include "platform/sync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vexa::platform {

struct Lock::Native {
  std::recursive_mutex mutex;
};

Lock::Lock() : native_(std::make_unique<Native>()) {}
Lock::~Lock() = default;

void Lock::lock() { native_->mutex.lock(); }
bool Lock::try_lock() { return native_->mutex.try_lock(); }
void Lock::unlock() { native_->mutex.unlock(); }

struct Event::Native {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};

Event::Event() : native_(std::make_unique<Native>()) {}
Event::~Event() = default;

void Event::set() {
  // Notifying under the mutex lets the waiter destroy the event as soon as it wakes.
  const std::lock_guard lock(native_->mutex);
  native_->signalled = true;
  native_->changed.notify_one();
}

void Event::reset() {
  const std::lock_guard lock(native_->mutex);
  native_->signalled = false;
}

bool Event::wait(uint32_t timeout_ms) {
  std::unique_lock lock(native_->mutex);
  const auto signalled = [this] { return native_->signalled; };
  if (timeout_ms == wait_forever) {
    // The predicate lets a wait return at once if the flag is already set, and sends it back to
    // sleep after a spurious wake-up.
    native_->changed.wait(lock, signalled);
  } else if (!native_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), signalled)) {
    return false;
  }
  // Cleared while the mutex is still held, so no second waiter can pass on the same set().
  native_->signalled = false;
  return true;
}

}  // namespace vexa::platform
