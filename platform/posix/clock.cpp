/*
 * Takes all times from steady_clock in nanoseconds, which is why the frequency is a billion and
 * milliseconds() divides the counter by a million.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace vexa::platform {

uint64_t milliseconds() { return static_cast<uint64_t>(performance_counter() / 1'000'000); }

int64_t performance_counter() {
  return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t performance_frequency() { return 1'000'000'000; }

void sleep_ms(uint32_t duration_ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

}  // namespace vexa::platform
