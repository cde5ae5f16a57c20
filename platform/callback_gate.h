#pragma once

#include <array>
#include <atomic>

#include "platform/thread.h"

namespace vexa::platform {

// Knows which threads are inside a library's callbacks, without holding a lock while they are.
class CallbackGate {
 public:
  // Marks the calling thread for a scope. Read the callback's address after this.
  class Pass {
   public:
    explicit Pass(CallbackGate& gate);
    ~Pass() { place_->store(0); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    std::atomic<ThreadId>* place_;
  };

  bool holds_current_thread() const;

  // Waits until the other threads have left, or for the time-out.
  void await_others(uint32_t timeout_ms) const;

 private:
  std::array<std::atomic<ThreadId>, 64> places_{};
  std::atomic<ThreadId> overflow_ = 0;  // shared by whoever finds no place; those go unseen
};

}  // namespace vexa::platform
