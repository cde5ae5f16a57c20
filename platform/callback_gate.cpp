/*
 * Records which threads are inside callbacks in a fixed table of atomic thread ids, where 0 marks
 * a vacant place.
 */
#include "platform/callback_gate.h"

#include <algorithm>

#include "platform/clock.h"

namespace vexa::platform {

// When all 64 places are taken, place_ keeps pointing at overflow_, so the destructor still has
// somewhere to store its 0.
CallbackGate::Pass::Pass(CallbackGate& gate) : place_(&gate.overflow_) {
  const ThreadId self = current_thread_id();
  for (std::atomic<ThreadId>& place : gate.places_) {
    ThreadId vacant = 0;
    if (place.compare_exchange_strong(vacant, self)) {
      place_ = &place;
      return;
    }
  }
}

bool CallbackGate::holds_current_thread() const {
  return std::find(places_.begin(), places_.end(), current_thread_id()) != places_.end();
}

void CallbackGate::await_others(uint32_t timeout_ms) const {
  const ThreadId self = current_thread_id();
  // Skipping the caller's own id lets a callback wait here without waiting for itself.
  const auto is_other = [self](ThreadId id) { return id != 0 && id != self; };
  const uint64_t deadline = milliseconds() + timeout_ms;
  while (std::any_of(places_.begin(), places_.end(), is_other) && milliseconds() < deadline) {
    sleep_ms(1);
  }
}

}  // namespace vexa::platform
