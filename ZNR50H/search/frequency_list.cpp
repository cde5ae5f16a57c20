/*
 * Keeps the order in which a search visits its frequencies and a table of the noise found at each.
 * One of the list functions prepares a pass, then store_measurement() is called once for each
 * position before the caller advances it. The table outlives the pass, which lets a reversed pass
 * compare each frequency with its earlier result.
 */
#include "ZNR50H/search/frequency_list.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

namespace vexa::touch {
namespace {

Measurement* find_frequency_entry(FrequencyList& candidates, uint16_t frequency) {
  for (Measurement& entry : std::span(candidates.measured).first(candidates.measured_count)) {
    if (entry.frequency == frequency) return &entry;
  }
  return nullptr;
}

// Not std::shuffle, whose result differs between standard libraries.
void shuffle_frequencies(FrequencyList& candidates, Ticks seed) {
  std::minstd_rand random(seed);
  for (int last = candidates.count - 1; last > 0; --last) {
    std::swap(candidates.frequencies[last], candidates.frequencies[random() % (last + 1)]);
  }
}

// Frees the table's entry at the current position without losing another frequency's measurement.
// Returns the earlier noise of the current candidate, or 0.
uint16_t make_room(FrequencyList& candidates) {
  Measurement& here = candidates.measured[candidates.position];
  if (Measurement* earlier = find_frequency_entry(candidates, candidates.current())) {
    std::swap(*earlier, here);
    return here.noise;
  }
  if (candidates.measured_count < max_frequencies) {
    candidates.measured[candidates.measured_count++] = here;
  }
  return 0;
}

}  // namespace

void list_ascending(FrequencyList& candidates, uint16_t first, int count) {
  std::iota(candidates.frequencies.begin(), candidates.frequencies.begin() + count, first);
  candidates.count = count;
  candidates.position = 0;
  candidates.deduplicate = false;
}

// Needs a list that is not empty, since both extremes are dereferenced.
void list_reversed(FrequencyList& candidates) {
  const auto list = std::span(candidates.frequencies).first(candidates.count);
  std::reverse(list.begin(), list.end());
  const auto [first, last] = std::minmax_element(list.begin(), list.end());
  candidates.position = 0;
  // Both ends of the range must have been measured. If a first pass over 10, 11, 12 stopped after
  // 11, then 12 has no earlier noise and the new pass is not a second opinion.
  candidates.deduplicate =
      find_frequency_entry(candidates, *first) && find_frequency_entry(candidates, *last);
}

void list_shuffled(FrequencyList& candidates, Ticks seed) {
  list_reversed(candidates);
  shuffle_frequencies(candidates, seed);
  candidates.deduplicate = false;
}

uint16_t store_measurement(FrequencyList& candidates, uint16_t noise) {
  const uint16_t earlier_noise = candidates.deduplicate ? make_room(candidates) : 0;
  candidates.measured[candidates.position] = {candidates.current(), noise};
  // The count never falls, so entries beyond the position stay for make_room() to find.
  candidates.measured_count = std::max(candidates.measured_count, candidates.position + 1);
  return std::max(noise, earlier_noise);
}

}  // namespace vexa::touch
