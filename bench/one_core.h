#pragma once

#include <sched.h>

namespace vexa::bench {

// Keeps this thread, and those that it starts, on its present core. Otherwise a hand-off's time
// says more about which core the receiver was woken on than about the receiver.
class OneCore {
 public:
  OneCore() {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one{};
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCore() { sched_setaffinity(0, sizeof before_, &before_); }

 private:
  cpu_set_t before_{};
};

}  // namespace vexa::bench
