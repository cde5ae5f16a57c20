// The named rules of the integer arithmetic. Compute in a type wide enough for the exact result,
// then say how it comes back to its storage width.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vexa {

// Keep the low bits, as two's complement.
constexpr int16_t wrap16(int64_t value) { return static_cast<int16_t>(value); }
constexpr int32_t wrap32(int64_t value) { return static_cast<int32_t>(value); }

// Keep the low bits, as an unsigned number.
constexpr uint8_t low8(int64_t value) { return static_cast<uint8_t>(value); }
constexpr uint16_t low16(int64_t value) { return static_cast<uint16_t>(value); }
constexpr uint32_t low32(int64_t value) { return static_cast<uint32_t>(value); }

constexpr int16_t saturate16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

constexpr int32_t saturate32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Toward zero. A value out of range saturates, and what is not a number becomes 0.
constexpr int32_t truncate32(double value) {
  if (value != value) return 0;
  return static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

}  // namespace vexa
