// The frequencies that one search measures, in the order in which it does.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/search/noise_history.h"

namespace vexa::touch {

inline constexpr int max_frequencies = 8;

struct Measurement {
  uint16_t frequency;
  uint16_t noise;
};

struct FrequencyList {
  std::array<uint16_t, max_frequencies> frequencies = {};
  int count = 0;
  int position = 0;  // of the one being measured

  std::array<Measurement, max_frequencies> measured = {};
  int measured_count = 0;
  bool deduplicate = false;  // this pass is a second opinion on the last one

  uint16_t current() const { return frequencies[position]; }
};

void list_ascending(FrequencyList& candidates, uint16_t first, int count);

// The last order backwards, so that noise which comes and goes meets other candidates this time.
void list_reversed(FrequencyList& candidates);
void list_shuffled(FrequencyList& candidates, Ticks seed);

// Stores the noise of the current candidate. Returns the noise with which it competes: in a second
// opinion, the worse of its two.
uint16_t store_measurement(FrequencyList& candidates, uint16_t noise);

}  // namespace vexa::touch
