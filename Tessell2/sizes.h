// The sizes of the engine's tables, and the names of the spans that pass between its stages.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "variant.h"

namespace vexa::engine {

inline constexpr int max_rows = variant::drive_channels;
inline constexpr int max_cols = variant::sense_channels;
inline constexpr int max_pixels = max_rows * max_cols;
inline constexpr int max_frequency_configs = 7;
inline constexpr uint16_t max_scan_frequency = 4000;  // 0.1 kHz

using Words = std::span<const uint16_t>;
using Samples = std::span<const int16_t>;

// rows x cols pixels, row by row, then the reference row.
using Frame = std::array<int16_t, max_pixels + max_cols>;

// For each channel of the chip, the panel line that it serves.
using RowMap = std::array<uint8_t, max_rows>;
using ColumnMap = std::array<uint8_t, max_cols>;
inline constexpr uint8_t unused_channel = 255;

}  // namespace vexa::engine
