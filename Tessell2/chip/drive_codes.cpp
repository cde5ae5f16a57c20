#include "Tessell2/chip/drive_codes.h"

#include <cstddef>

namespace vexa::engine {
namespace {

// clang-format off
constexpr std::array<uint64_t, max_code_length - min_code_length + 1> code_words{
    /* 10 */ 0x0B2,       0x11D,       0x1C9,        0x08B9,       0x04E5,
    /* 15 */ 0x09CD,      0x2475,      0x0CE89,      0x0C4BA,      0x293B4,
    /* 20 */ 0x34BA2,     0x02E923,    0x045C6D,     0x0A3725,     0x12DC59,
    /* 25 */ 0x022E963,   0x04A45D7,   0x08A5C6D,    0x12DC9C5,    0x0248E2B7,
    /* 30 */ 0x0458D8ED,  0x08B48E5D,  0x12938EE9,   0x0238916B7,  0x0495D1CE9,
    /* 35 */ 0x0915B16C7, 0x112E472D7, 0x0291716769, 0x047448B5B7, 0x08E89175A7,
    /* 40 */ 0x111CE8DD2D};
// clang-format on

// The inverse is worked out in integers, because some of its entries lie exactly on a step of the
// rounding, where floating point may fall to either side. Determinants reach 2^107, so numbers are
// kept in digits of base 2^32, the lowest first. The highest digit carries the sign.
using Wide = std::array<int64_t, 4>;
constexpr int digit_bits = 32;
constexpr int64_t digit_base = int64_t{1} << digit_bits;

bool is_negative(const Wide& value) { return value.back() < 0; }

// sum + term x factor
Wide add_multiple(Wide sum, const Wide& term, int factor) {
  for (size_t i = 0; i < sum.size(); ++i) sum[i] += term[i] * factor;
  for (size_t i = 0; i + 1 < sum.size(); ++i) {
    sum[i + 1] += sum[i] >> digit_bits;
    sum[i] &= digit_base - 1;
  }
  return sum;
}

Wide times(const Wide& value, int factor) { return add_multiple({}, value, factor); }

// For a divisor that leaves no remainder.
Wide divide_exactly(Wide value, int divisor) {
  int64_t remainder = 0;
  for (auto digit = value.rbegin(); digit != value.rend(); ++digit) {
    const int64_t dividend = remainder * digit_base + *digit;
    *digit = dividend / divisor;
    remainder = dividend % divisor;
  }
  return times(value, 1);  // settles the carries
}

// floor(65536 x numerator / denominator), for a result that fits 16 bits.
int16_t to_fixed_point(const Wide& numerator, const Wide& denominator) {
  const int sign = is_negative(denominator) ? -1 : 1;
  const Wide scaled = times(numerator, sign * 65536);
  int quotient = INT16_MIN;
  for (int step = 0x8000; step > 0; step /= 2) {
    const Wide rest = add_multiple(scaled, denominator, -sign * (quotient + step));
    if (!is_negative(rest)) quotient += step;
  }
  return static_cast<int16_t>(quotient);
}

using Column = std::array<Wide, max_code_length>;

// The code's matrix, with its rows reordered to make it circulant, times a column. Row 0 stays in
// its place, so the first column of the inverse is the same for both orders.
Column multiply_by_code(int m, const Column& column) {
  Column product{};
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < m; ++c) {
      product[r] = add_multiple(product[r], column[c], code_bit(m, m + c - r) ? 1 : -1);
    }
  }
  return product;
}

}  // namespace

bool code_bit(int m, int position) { return code_words[m - min_code_length] >> (position % m) & 1; }

// The Faddeev-LeVerrier recurrence, which ends in the adjugate. Every matrix in it is circulant:
// its first column stands for it, and its trace is m times the first entry.
DecodeBaseBlock decode_base_block(int m) {
  Column adjugate{Wide{1}};
  for (int k = 1; k < m; ++k) {
    adjugate = multiply_by_code(m, adjugate);
    adjugate[0] = add_multiple(adjugate[0], divide_exactly(times(adjugate[0], m), k), -1);
  }
  const Wide determinant = multiply_by_code(m, adjugate)[0];

  DecodeBaseBlock block{};
  for (int c = 0; c < m; ++c) block[c] = to_fixed_point(adjugate[c], determinant);
  return block;
}

}  // namespace vexa::engine
