// The verdicts of the FullSelfTest. Each judges the difference between a test's two passes.
#pragma once

#include "Tessell2/sizes.h"

namespace vexa::engine {

enum class TestKind : uint8_t { drive = 1, sense, pixel };

inline constexpr uint16_t self_test_report_id = 0x0170;
inline constexpr uint16_t pixel_grid_report_id = 0x0171;

// With its id and word count.
using TestSummaryReport = std::array<uint16_t, 11>;

// Passes if every pixel has a signal, and none is far from the mean.
TestSummaryReport summarise_signal(TestKind kind, Samples difference);

// Fills (rows - 1) x (cols - 1) cells, each from the four pixels around it. What a whole row or
// column has in common cancels out, which leaves the faults of single pixels.
void evaluate_pixel_test(Samples difference, int rows, int cols, std::span<int32_t> grid);

// Passes if every cell is near zero. `rows` and `cols` are the panel's.
TestSummaryReport summarise_pixel_grid(std::span<const int32_t> grid, int rows, int cols);

}  // namespace vexa::engine
