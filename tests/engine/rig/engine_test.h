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

#include "tests/engine/rig/rig.h"

namespace vexa::test {

class EngineTest : public testing::TestWithParam<EngineKind> {
 protected:
  static const EngineKind& kind() { return GetParam(); }
};

}  // namespace vexa::test

#define VEXA_TEST_ENGINES(suite, ...) \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(__VA_ARGS__), testing::PrintToStringParamName())
