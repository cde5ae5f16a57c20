// For GoogleTest suites that run on several engines:
//
//   using Touches = EngineTest;
//   VEXA_TEST_ENGINES(Touches, tessell, tessell2, tessell4);
//
//   TEST_P(Touches, AFingerIsFound) {
//     Rig rig(kind());
//     rig.start();
//     ...
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/rig/rig.h"

namespace vexa::test {

class EngineTest : public testing::TestWithParam<EngineKind> {
 protected:
  static const EngineKind& kind() { return GetParam(); }
};

inline double distance(const Touch& touch, const standin::Object& finger) {
  return std::hypot(touch.row - finger.row, touch.col - finger.col);
}

// `touches` must not be empty.
inline Touch nearest(const std::vector<Touch>& touches, const standin::Object& finger) {
  return std::ranges::min(touches, {}, [&](const Touch& touch) { return distance(touch, finger); });
}

// Rests the fingers on the panel and lifts them. Succeeds if the engine reports each of them within
// the tolerance, in node pitches RMS, and then reports the lift.
inline testing::AssertionResult finds(Rig& rig, const std::vector<standin::Object>& fingers,
                                      double tolerance = 0.1) {
  rig.panel.place(fingers);
  rig.step(4);
  const std::vector<Touch> touches = rig.touches();
  rig.panel.lift();
  rig.step(2);

  if (touches.size() == fingers.size()) {
    double squares = 0;
    for (const auto& finger : fingers) {
      squares += std::pow(distance(nearest(touches, finger), finger), 2);
    }
    if (std::sqrt(squares / fingers.size()) <= tolerance) {
      if (rig.touches().empty()) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "the lift was not reported";
    }
  }
  return testing::AssertionFailure() << "reported " << testing::PrintToString(touches);
}

inline testing::AssertionResult finds_a_finger(Rig& rig) {
  return finds(rig, {standin::finger(4.3, 6.6)});
}

}  // namespace vexa::test

#define VEXA_TEST_ENGINES(suite, ...) \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(__VA_ARGS__), testing::PrintToStringParamName())
