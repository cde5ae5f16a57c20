// The setting of a flag parameter.
#pragma once

#include <cstdint>

namespace vexa::touch {

// Keeps the byte that the configuration file gives, which means on unless it is 0.
struct Flag {
  uint8_t byte = 0;

  constexpr Flag(bool on = false) : byte(on) {}
  constexpr operator bool() const { return byte != 0; }
};

}  // namespace vexa::touch
