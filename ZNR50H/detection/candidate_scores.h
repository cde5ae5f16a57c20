// The merits of each candidate, on which the resolver's rules decide.
#pragma once

#include <cstdint>
#include <span>

#include "ZNR50H/detection/resolver.h"
#include "common/fixed_list.h"

namespace vexa::touch {

struct Contender {
  int index;  // among the candidates
  int level;
  int run_length;
  int32_t margin;  // of its weakest peak above its threshold
  int touches;     // confirmed and tentative
  int32_t cost;    // the mean of its matches
  int matches;
  float classification;
  int32_t threshold_distance;  // from the smoothed chosen threshold
  int32_t largest_touch_nodes;
  bool steadiest;  // its touches' masses have changed far less than another candidate's
  int64_t score;
};

using Contenders = FixedList<Contender, max_candidates>;

// In the order of the candidates.
Contenders score_candidates(const ResolverState& state, const ProcessorConfig& config,
                            std::span<const TrackedCandidate> candidates, float vote);

// The first of those with the longest run.
const Contender& longest_run(const Contenders& contenders);

// In 16 counts, rounded.
constexpr int32_t coarse_reference_mass(const TrackedTouch& touch) {
  return static_cast<int32_t>((int64_t{touch.reference_mass} + 8) >> 4);
}

}  // namespace vexa::touch
