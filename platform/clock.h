#pragma once

#include <cstdint>

namespace vexa::platform {

// Milliseconds since some fixed moment. Never steps back.
uint64_t milliseconds();

// The high-resolution counter, and its ticks per second.
int64_t performance_counter();
int64_t performance_frequency();

void sleep_ms(uint32_t duration_ms);

}  // namespace vexa::platform
