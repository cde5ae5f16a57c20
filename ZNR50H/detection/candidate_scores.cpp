/*
 * Turns the tracked candidates into contenders and adds up the points of each. A first pass
 * compares every candidate's touches with the masses kept in the resolver state, because whether
 * one is steadiest depends on the largest change among them all. The longest run is likewise found
 * before any points are given. The score then joins the classifier's opinion with points for
 * unchanged touches, for a long run and for the threshold. The state is only read here, and at
 * least one candidate is required.
 */
#include "ZNR50H/detection/candidate_scores.h"

#include <cstdlib>

#include "common/fixed_point.h"
#include "common/portable_math.h"

namespace vexa::touch {
namespace {

constexpr int long_run = 6;                 // levels
constexpr int32_t large_mass_change = 150;  // in 16 counts
// Log-probabilities.
constexpr float certain_vote = -0.0005f;
constexpr float likely_count = -0.5f;

namespace points {
constexpr int no_change = 20;
constexpr int one_change = 10;
constexpr int longest_run = 30;
constexpr int near_threshold = 20;
constexpr int low_threshold = 20;
constexpr int nearest_threshold = 20;
constexpr int steadiest = 50;
// Times the probability that the classifier gives the candidate.
constexpr int certain_gate = 4000;
constexpr int count_network = 60;
constexpr int classifier = 50;
}  // namespace points

// How a candidate's touches compare with the same ids in the last choice.
struct Continuity {
  std::optional<int32_t> mass_change;  // the largest; none if they have no id in common
  int32_t largest_nodes = 0;
};

Continuity continuity_of(const ResolverState& state, const TouchTable& table) {
  Continuity continuity;
  for (const TrackedTouch& touch : table.touches) {
    const std::optional<int32_t> before = state.chosen_masses[touch.id];
    // A touch whose id has no mass from the last choice has nothing to be compared with, so it
    // counts towards neither field.
    if (!before || !is_present(touch.state)) continue;
    continuity.mass_change = std::max(continuity.mass_change.value_or(0),
                                      std::abs(coarse_reference_mass(touch) - *before));
    continuity.largest_nodes = std::max(continuity.largest_nodes, touch.reference_nodes);
  }
  return continuity;
}

Contenders describe(const ResolverState& state, std::span<const TrackedCandidate> candidates) {
  std::array<Continuity, max_candidates> continuities;
  int32_t largest_change = 0;
  for (size_t index = 0; index < candidates.size(); ++index) {
    continuities[index] = continuity_of(state, candidates[index].table);
    largest_change = std::max(largest_change, continuities[index].mass_change.value_or(0));
  }

  Contenders contenders;
  for (const auto& [candidate, table] : candidates) {
    // One contender is pushed in each pass, so the size of the list is the index of the candidate
    // at hand.
    const Continuity& continuity = continuities[contenders.size()];
    // A candidate with no id in common counts as a change of 150. If the largest change is 400,
    // contenders below 250 are steadiest, this one included. If it is 300, this one is not, as 150
    // < 150 fails.
    const int32_t change = continuity.mass_change.value_or(large_mass_change);
    contenders.push({.index = contenders.size(),
                     .level = candidate.level,
                     .run_length = candidate.run_length,
                     .margin = candidate.min_peak_above - candidate.threshold,
                     .touches = table.count_if(is_present),
                     .cost = table.mean_cost,
                     .matches = table.match_count,
                     .classification = table.classification_score,
                     .threshold_distance = std::abs(candidate.threshold - state.smoothed_threshold),
                     .largest_touch_nodes = continuity.largest_nodes,
                     .steadiest = change < largest_change - large_mass_change});
  }
  return contenders;
}

// An empty table has no changed touch and so earns the full 20.
int stability_points(const TouchTable& table) {
  const auto changes = std::count_if(table.touches.begin(), table.touches.end(),
                                     [](const TrackedTouch& touch) { return touch.changed; });
  if (changes == 0) return points::no_change;
  return changes == 1 ? points::one_change : 0;
}

// A run shorter than 6 levels earns nothing, even if it is the longest. From 6 levels on,
// candidates that tie for the longest each earn the 30.
int run_points(const Contender& contender, int longest) {
  if (contender.run_length < long_run) return 0;
  return (contender.run_length == longest ? points::longest_run : 0) +
         (contender.steadiest ? points::steadiest : 0);
}

int threshold_points(const ResolverState& state, const ResolverConfig& config,
                     const Contender& contender, int32_t threshold, int32_t nearest_distance) {
  if (state.resolved_frames <= 1) return 0;
  const bool nearest =
      state.resolved_frames > 3 && contender.threshold_distance == nearest_distance;
  return (contender.threshold_distance < config.near_threshold_limit ? points::near_threshold : 0) +
         (threshold < config.low_threshold_limit ? points::low_threshold : 0) +
         (nearest ? points::nearest_threshold : 0);
}

// The first rule that applies decides. With the gate network on and a vote above certain_vote, a
// probability of 0.5 earns 2000, far beyond the 160 that the other merits can reach together. With
// only the count network on, a classification of -0.2 is a probability of 0.818 and earns 49. One
// of -0.6 is too low for that rule and falls through to the last, where 0.548 earns 27.
int32_t classifier_points(const ClassifierConfig& config, float classification, float vote) {
  const double probability = portable::exp(classification);
  if (config.gate_network.enable && vote > certain_vote) {
    return truncate32(probability * points::certain_gate);
  }
  if (config.count_network.enable && classification > likely_count) {
    return truncate32(probability * points::count_network);
  }
  return probability > 0.5 ? truncate32(probability * points::classifier) : 0;
}

}  // namespace

// The list must hold a contender, since the result of the search is dereferenced.
const Contender& longest_run(const Contenders& contenders) {
  return *std::max_element(contenders.begin(), contenders.end(),
                           [](const Contender& one, const Contender& other) {
                             return one.run_length < other.run_length;
                           });
}

Contenders score_candidates(const ResolverState& state, const ProcessorConfig& config,
                            std::span<const TrackedCandidate> candidates, float vote) {
  int32_t nearest_distance = INT32_MAX;
  for (const TrackedCandidate& one : candidates) {
    nearest_distance =
        std::min(nearest_distance, std::abs(one.candidate.threshold - state.chosen.threshold));
  }

  Contenders contenders = describe(state, candidates);
  const int longest = longest_run(contenders).run_length;
  // The index leads back to the candidate, whose table and threshold the contender does not carry.
  for (Contender& contender : contenders) {
    const auto& [candidate, table] = candidates[contender.index];
    contender.score = classifier_points(config.classifier, contender.classification, vote);
    contender.score +=
        stability_points(table) + run_points(contender, longest) +
        threshold_points(state, config.resolver, contender, candidate.threshold, nearest_distance);
  }
  return contenders;
}

}  // namespace vexa::touch
