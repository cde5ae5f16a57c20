// The settings of the frequency search. Noise is in counts; a frequency is the chip's index for it.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/config/flag.h"

namespace vexa::touch {

// How the chip describes one of its frequencies. The words are the chip's own: they are stored, and
// no stage reads them.
struct FrequencyEntry {
  struct Slot {
    uint16_t a;
    uint16_t b;
  };
  bool present;
  std::array<Slot, 2> slots;
  uint16_t c;
};
using FrequencyTable = std::array<FrequencyEntry, 5>;

struct FreqSearchConfig {
  Flag enable;
  uint32_t trigger_noise;
  int32_t retrigger_ms;

  // The candidates start at range_count * range_step. Each has a twin in the next range,
  // candidate_count further on.
  uint16_t candidate_count;
  uint16_t range_count;
  uint16_t range_step;
  uint32_t range_move_noise;  // with no candidate quieter than this, the best one's twin is taken
  uint16_t early_stop_noise;

  // After a search that found less than good_noise, noise beyond the bound starts another.
  uint32_t good_noise;
  float bound_factor;
  uint32_t bound_margin;
  uint32_t shuffle_interval_ms;

  float target_margin_factor;
  uint16_t target_margin_minimum;

  Flag verify_enable;
  uint16_t verify_best_noise;  // a quieter result is not verified
  uint32_t verify_activity_gate;
  uint16_t verify_metric_gate;
  uint16_t verify_noise_limit;
  uint16_t verify_frames;

  Flag probe_enable;
  uint16_t quiet_probe_noise;

  FrequencyTable frequency_table;  // from the chip's first frame, not from the file
};

}  // namespace vexa::touch
