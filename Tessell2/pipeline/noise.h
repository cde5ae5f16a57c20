// How noisy the panel is, in six levels, and the filters that each level calls for.
#pragma once

#include "Tessell2/pipeline/samples.h"

namespace vexa::engine {

struct Noise {
  // The histories hold the last 16 frames, the newest in bit 0.
  uint16_t cm_history = 0;  // the common mode was disturbed
  uint8_t cm_history_count = 0;
  uint16_t noisy_history = 0;  // the level was above 0; a quiet frame clears it all

  int16_t noise_smooth = 0;
  uint8_t noise_level = 0;  // 0 to 5
};

// Takes in one frame's common-mode figures, and updates the level.
void classify_noise(Noise& noise, uint16_t cm_deviation, int16_t baseline_noise);
void update_noise_level(Noise& noise);

struct FrameFilters {
  std::array<int16_t, max_pixels> accumulator{};  // of quarter frames
  int frames_accumulated = 0;
  int average_length = 0;
  std::array<int16_t, max_pixels> iir_state{};
};

// Filters the pixels in place. Returns false while it is still collecting frames for an average.
bool filter_frame(FrameFilters& filters, uint8_t noise_level, MutableSamples pixels);

// Touches move further between averaged frames: the limit of a squared distance, widened to suit.
uint32_t widen_track_limit(uint32_t track_limit, uint8_t noise_level);

// The noise of one frame of the frequency scan, from its row sums.
uint32_t noise_variance_16(const std::array<int16_t, 16>& row_sums);

}  // namespace vexa::engine
