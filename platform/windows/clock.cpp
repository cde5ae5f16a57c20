#include "platform/clock.h"

#include <windows.h>

namespace vexa::platform {

uint64_t milliseconds() {
  // The tick count moves in steps of about 16 ms, which is longer than a frame.
  const int64_t ticks = performance_counter();
  const int64_t frequency = performance_frequency();
  return static_cast<uint64_t>(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency);
}

int64_t performance_counter() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

int64_t performance_frequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

void sleep_ms(uint32_t duration_ms) { Sleep(duration_ms); }

}  // namespace vexa::platform
