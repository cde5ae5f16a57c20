// Raw frames come drive step by drive step, with many lines driven in each. Multiplying by the
// inverse of the drive code gives one value for each pixel, at twice the signal.
#pragma once

#include "Tessell2/chip/frame_layout.h"

namespace vexa::engine {

void build_decode_matrix(FrameLayout& layout);

// Decodes rows x cols raw samples into as many pixels, as the chip's channels lie.
void decode_frame_matrix(const FrameLayout& layout, Samples raw, std::span<int16_t> pixels);

// Decodes a frame for the pipeline: its pixels as the panel's lines lie, then the reference row
// unchanged. `raw` has at least nall() samples.
void decode_panel_frame(const FrameLayout& layout, Samples raw, Frame& frame);

// Decodes rows x `half_cols` raw samples of one sense group into the even (phase 0) or odd (phase
// 1) columns of `pixels`. Columns that the panel does not have are dropped.
void decode_half_frame(const FrameLayout& layout, Samples raw, int phase, int half_cols,
                       std::span<int16_t> pixels);

}  // namespace vexa::engine
