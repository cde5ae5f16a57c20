/*
 * Each function first brings its argument into a small range, where a series of fixed length is
 * accurate enough, and then undoes that reduction on the sum.
 */
#include "common/portable_math.h"

#include <cmath>
#include <limits>

namespace vexa::portable {
namespace {

constexpr double ln2 = 0.69314718055994530942;
constexpr double infinity = std::numeric_limits<double>::infinity();

// x + ratio x / 3 + ratio^2 x / 5 + ..., for |ratio| below 0.04.
double odd_series(double x, double ratio) {
  double sum = 0;
  for (int divisor = 25; divisor > 0; divisor -= 2) sum = sum * ratio + 1.0 / divisor;
  return x * sum;
}

// For x from 0 to 1.
double atan(double x) {
  // Each pass halves the angle. From x = 1 two passes give about 0.199, whose square stays below
  // the series' limit of 0.04; the factor 4 restores the angle.
  for (int halving = 0; halving < 2; ++halving) x /= 1 + std::sqrt(1 + x * x);
  return 4 * odd_series(x, -x * x);
}

}  // namespace

double exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 710) return infinity;
  // Cutting off here keeps results out of the subnormal range.
  if (x < -708) return 0;
  const double doublings = std::floor(x / ln2 + 0.5);
  // At most half of ln2 in size, about 0.35, so 13 terms are enough.
  const double rest = x - doublings * ln2;
  double sum = 1;
  for (int term = 13; term > 0; --term) sum = 1 + sum * rest / term;
  return std::ldexp(sum, static_cast<int>(doublings));
}

double log(double x) {
  if (x == 0) return -infinity;
  if (x == infinity) return x;
  // Written as a negation so that a NaN is caught as well.
  if (!(x > 0)) return std::numeric_limits<double>::quiet_NaN();
  int doublings = 0;
  double mantissa = std::frexp(x, &doublings);
  // Moves the mantissa into about 0.707 to 1.414, which keeps z * z below 0.03. For x = 1 it
  // becomes exactly 1, and the result exactly 0.
  if (mantissa * mantissa < 0.5) {
    mantissa *= 2;
    --doublings;
  }
  const double z = (mantissa - 1) / (mantissa + 1);
  return doublings * ln2 + 2 * odd_series(z, z * z);
}

double atan2(double y, double x) {
  const double rise = std::fabs(y);
  const double run = std::fabs(x);
  double angle = 0;
  // Dividing the smaller by the larger keeps the ratio within 0 to 1. If both are 0, neither
  // branch runs and nothing is divided by 0.
  if (rise > run) {
    angle = pi / 2 - atan(run / rise);
  } else if (rise > 0) {
    angle = atan(rise / run);
  }
  return std::copysign(std::signbit(x) ? pi - angle : angle, y);
}

double cos_turns(double turns) {
  // The cosine as the sine of an angle within a quarter turn of 0.
  const double angle = 2 * pi * (0.25 - std::fabs(turns - std::floor(turns + 0.5)));
  double sum = 1;
  for (int term = 22; term > 0; term -= 2) sum = 1 - sum * angle * angle / (term * (term + 1));
  return angle * sum;
}

}  // namespace vexa::portable
