// From the raw frames of the manufacturing tests to the panel's pixels.
#pragma once

#include "Tessell2/chip/driver.h"
#include "Tessell2/machine/test_summary.h"

namespace vexa::engine {

using TestFrame = std::array<int16_t, max_pixels>;

// How many samples a raw frame of the test has.
size_t test_frame_length(const ChipDriver& chip, TestKind kind);

// Pixels that the raw frame does not have become 0.
void read_test_frame(const ChipDriver& chip, TestKind kind, Samples raw, TestFrame& frame);

// The rows that some drive channel serves, in ascending order and without gaps.
TestFrame compact_test_frame(const ChipDriver& chip, const TestFrame& frame);

}  // namespace vexa::engine
