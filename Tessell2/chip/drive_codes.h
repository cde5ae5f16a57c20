// The chip drives m lines at once. In step r, line c takes its polarity from bit (r + c) mod m of
// the code word of m.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::engine {

inline constexpr int min_code_length = 10;
inline constexpr int max_code_length = 40;

// Bit `position` mod m of the code word of m.
bool code_bit(int m, int position);

// The first row of the inverse of the code's matrix of +1 and -1, in 1/65536 and rounded down. Row
// r of the inverse is the same, rotated left by r.
using DecodeBaseBlock = std::array<int16_t, max_code_length>;
DecodeBaseBlock decode_base_block(int m);

}  // namespace vexa::engine
