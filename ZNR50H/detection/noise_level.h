// What the frequency search's noise levels, 0 to 4, mean to the other stages.
#pragma once

namespace vexa::touch {

constexpr bool is_noisy(int noise_level) { return noise_level >= 2; }
constexpr bool is_harsh(int noise_level) { return noise_level >= 3; }

}  // namespace vexa::touch
