/*
 * Holds the portable functions to the C library's results on both sides of zero, then pins down
 * their values at zero itself.
 */
#include "common/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa {
namespace {

TEST(PortableMath, AgreesWithTheCLibrary) {
  for (double x = -30; x < 30; x += 0.173) {
    // A ratio, because exp runs here from about 1e-13 to 1e13.
    EXPECT_NEAR(portable::exp(x) / std::exp(x), 1, 1e-14) << x;
    EXPECT_NEAR(portable::log(std::exp(x)), x, 1e-14) << x;
    // x / 10 turns are 2 * pi * x / 10 radians.
    EXPECT_NEAR(portable::cos_turns(x / 10), std::cos(portable::pi * x / 5), 1e-14) << x;
    EXPECT_NEAR(portable::sin_turns(x / 10), std::sin(portable::pi * x / 5), 1e-14) << x;
    for (const double y : {-7.0, 0.0, 0.01, 11.0}) {
      EXPECT_NEAR(portable::atan2(y, x), std::atan2(y, x), 1e-14) << y << " / " << x;
    }
  }
  EXPECT_EQ(portable::exp(portable::log(0)), 0);
  EXPECT_EQ(portable::atan2(0, 0), 0);
}

}  // namespace
}  // namespace vexa
