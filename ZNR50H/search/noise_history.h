// How noisy the frames are: the measurements, and the noise level that follows from them.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"
#include "common/wire.h"

namespace vexa::touch {

// The frame clock. Differences stay right when it wraps.
using Ticks = uint32_t;
inline constexpr int ticks_per_second = 120;

struct NoiseSample {
  uint16_t noise;
  Ticks clock;
};

// The last samples taken at one frequency while something touched the panel: noise comes in
// through the finger.
struct NoiseHistory {
  static constexpr int capacity = 60;

  std::array<NoiseSample, capacity> samples = {};
  int count = 0;
  int next = 0;  // once the ring is full, this is the oldest sample
  uint16_t frequency = 0;
  uint16_t peak = 0;
  bool quiet = false;  // full of recent samples, so a low peak can be trusted
};

// The largest distance of a value from its row's median, which is subtracted in place.
uint16_t profile_noise(Image extra_rows, Samples scratch);

// The largest distance of a value from its line's mean.
uint16_t image_noise(Bytes image, int lines, int line_length);

void record_noise_sample(NoiseHistory& history, NoiseSample sample, uint16_t frequency,
                         bool has_signal);

// 0 to 4.
int noise_level(const NoiseHistory& history, const NoiseConfig& config);

}  // namespace vexa::touch
