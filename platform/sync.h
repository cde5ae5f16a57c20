// Locks and events.
#pragma once

#include <cstdint>
#include <memory>

namespace vexa::platform {

inline constexpr uint32_t wait_forever = UINT32_MAX;

// A critical section: the thread that holds it may take it again.
class Lock {
 public:
  Lock();
  ~Lock();

  void lock();
  bool try_lock();
  void unlock();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

// Holds a lock for a scope.
class Guard {
 public:
  explicit Guard(Lock& lock) : lock_(lock) { lock_.lock(); }
  ~Guard() { lock_.unlock(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  Lock& lock_;
};

// An auto-reset event, not signalled at first: one set() ends one wait(), now or later, and
// setting it twice is the same as setting it once.
class Event {
 public:
  Event();
  ~Event();

  void set();
  void reset();
  // False after the time-out.
  bool wait(uint32_t timeout_ms = wait_forever);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vexa::platform
