// The values that mean the same to every generation. Each registers.h adds its own.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::engine {

struct RegisterWrite {
  uint16_t address;
  uint16_t value;
};

namespace reg_value {

inline constexpr uint16_t control_reset = 0x8000;
inline constexpr uint16_t control_clear_all = 0xFFFF;

inline constexpr uint16_t run_stop = 0;
inline constexpr uint16_t run_start = 0x9F;

inline constexpr uint16_t frame_mode_test = 0;
inline constexpr uint16_t frame_mode_normal = 1;

inline constexpr uint16_t clock_reset = 0x0080;
inline constexpr uint16_t clock_dco_measurement = 0x0407;
inline constexpr uint16_t clock_normal = 0x0400;

// The chip wakes the engine when a frame leaves its reference by this much.
inline constexpr uint16_t idle_threshold_positive = 90;
inline constexpr auto idle_threshold_negative = static_cast<uint16_t>(-90);
inline constexpr uint16_t idle_limit_positive = 0x7FFF;
inline constexpr uint16_t idle_limit_negative = 0x8000;

constexpr uint16_t afe_gain_select(uint16_t gsel) { return static_cast<uint16_t>((gsel & 7) << 3); }

}  // namespace reg_value

// Addresses behind reg::channel_setting, besides those of the sense channels.
namespace setting_address {
inline constexpr uint16_t dco_measurement = 0x002C;
inline constexpr uint16_t front_end = 0x0030;
}  // namespace setting_address

}  // namespace vexa::engine
