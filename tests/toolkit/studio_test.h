// For GoogleTest suites that run on several processing libraries, each behind the bridge.
#pragma once

#include <gmock/gmock.h>

#include "tests/toolkit/studio.h"

namespace vexa::standin {

inline void PrintTo(const ProcessingLibrary& library, std::ostream* stream) {
  *stream << library.name;
}

}  // namespace vexa::standin

namespace vexa::test {

using StudioTest = testing::TestWithParam<standin::ProcessingLibrary>;

inline constexpr std::span all_libraries(standin::processing_libraries);
inline constexpr std::span engines = all_libraries.first<3>();
inline constexpr std::span touch_libraries = all_libraries.last<2>();

inline void play(Studio& studio, const std::vector<standin::Object>& objects, int frames) {
  studio.station.panel.place(objects);
  studio.step(frames);
}

// Rests the fingers on the panel and lifts them. Succeeds if the library reports them,
// and then reports none.
inline testing::AssertionResult finds(Studio& studio, const std::vector<standin::Object>& fingers) {
  constexpr int frames_to_settle = 6;
  play(studio, fingers, frames_to_settle);
  const std::vector<Touch> touches = studio.touches();
  play(studio, {}, frames_to_settle);

  if (!shows(touches, fingers)) {
    return testing::AssertionFailure() << "reported " << testing::PrintToString(touches);
  }
  if (!studio.touches().empty()) return testing::AssertionFailure() << "the lift was not reported";
  return testing::AssertionSuccess();
}

inline testing::AssertionResult finds_a_finger(Studio& studio) {
  return finds(studio, {standin::finger(10.3, 7.6)});
}

}  // namespace vexa::test

#define VEXA_TEST_LIBRARIES(suite, libraries)                                                  \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn((libraries).begin(), (libraries).end()), \
                           testing::PrintToStringParamName())
