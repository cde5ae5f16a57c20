#include "platform/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

namespace vexa::platform {

ThreadId current_thread_id() { return static_cast<ThreadId>(pthread_self()); }

struct Thread::Native {
  std::function<void()> body;
  Priority priority;
  pthread_t handle;
  // Set by the thread itself, which may run before pthread_create returns.
  std::atomic<ThreadId> id = 0;
  Event finished;

  static void* run(void* argument) {
    Native& self = *static_cast<Native*>(argument);
    self.id = current_thread_id();
    // A wish, as on Windows: without the privilege the thread runs at normal priority.
    if (self.priority == Priority::highest) setpriority(PRIO_PROCESS, gettid(), -2);
    self.body();
    self.finished.set();
    return nullptr;
  }
};

Thread::Thread() = default;

Thread::~Thread() {
  if (join()) return;
  // The thread is destroying its own object, and still needs what it was started with.
  pthread_detach(native_.release()->handle);
}

bool Thread::start(std::function<void()> body, Priority priority) {
  if (native_) return false;
  native_ = std::make_unique<Native>();
  native_->body = std::move(body);
  native_->priority = priority;
  if (pthread_create(&native_->handle, nullptr, Native::run, native_.get()) != 0) native_.reset();
  return started();
}

bool Thread::join(uint32_t timeout_ms) {
  if (!native_) return true;
  if (native_->id == current_thread_id()) return false;
  if (!native_->finished.wait(timeout_ms)) return false;
  pthread_join(native_->handle, nullptr);
  native_.reset();
  return true;
}

}  // namespace vexa::platform
