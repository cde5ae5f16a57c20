/*
 * Compares the new touches with each hypothesis in the ring: predicts where the stored touches
 * should be, puts a cost on each pair and assigns pairs greedily. The hypothesis with the best
 * mean cost wins, provided it matches no fewer touches than the best before it, and match_touches
 * copies its ids into the new touches. A new touch without a match keeps the id it came with.
 */
#include "ZNR50H/tracking/matcher.h"

#include <cstdlib>
#include <utility>

namespace vexa::touch {
namespace {

constexpr int32_t no_match = 0x3FFFFFFF;  // as a cost
constexpr int min_summit_level = 14;      // a region cut this high says little about its strength
constexpr int crowded_touches = 3;

// Within a few percent of the length of (dx, dy).
int64_t approximate_distance(int64_t dx, int64_t dy) {
  // Scaled by 1024; both arguments must not be negative. For 300 and 400 it gives 507, where the
  // true length is 500.
  const int64_t big = std::max(dx, dy);
  const int64_t small = std::min(dx, dy);
  return (1007 * big + 441 * small - (big < 16 * small ? 40 * big : 0) + 512) >> 10;
}

bool strengths_are_comparable(const TrackerConfig& config, const TrackedTouch& one,
                              const TrackedTouch& other) {
  // Both regions must be cut below the summit level, and even the weaker peak sum must reach the
  // configured minimum.
  return std::max(one.level, other.level) < min_summit_level &&
         std::min(one.peak_sum, other.peak_sum) >= config.jump_match_peak_sum;
}

// Where a stored touch is expected, and how far from there it may be.
struct Prediction {
  Position position16;
  int64_t x_tolerance16;
  int64_t y_tolerance16;
};

Prediction predict(const MatchSettings& settings, const TrackHypothesis& hypothesis,
                   const StoredTouch& stored) {
  const TrackMotion& track = settings.motion.tracks[stored.id];
  // With three or more confirmed touches, speed widens the gate only by a weight of 1 instead of
  // the configured one.
  const int64_t weight =
      hypothesis.confirmed_count >= crowded_touches ? 1 : settings.config.velocity_weight;
  const auto tolerance = [&](int32_t velocity, int32_t peak_speed) {
    // Either direction of movement widens the gate: a gate of 160, a weight of 2, a velocity of
    // -30 and a peak speed of 50 allow 260.
    return settings.gate16 + weight * std::max(std::abs(velocity), peak_speed);
  };
  // The position goes on with the velocity stored in the hypothesis, while the tolerance uses the
  // track as it is now.
  return {stored.position16 + stored.velocity, tolerance(track.velocity().x, track.peak_speed.x),
          tolerance(track.velocity().y, track.peak_speed.y)};
}

int32_t match_cost(const MatchSettings& settings, const StoredTouch& stored,
                   const Prediction& prediction, const TrackedTouch& touch) {
  const Position expected16 = prediction.position16;
  const Position error16 = touch.position16 - expected16;
  if (std::abs(error16.x) > prediction.x_tolerance16) return no_match;
  if (std::abs(error16.y) > prediction.y_tolerance16) return no_match;

  // The gate above uses the raw prediction. For the cost, a touch predicted past the low edges is
  // expected at the edge.
  const Position on_panel16{std::max(expected16.x, 0), std::max(expected16.y, 0)};
  const Position miss = (on_panel16 >> 4) - (touch.position16 >> 4);
  const int64_t distance = approximate_distance(std::abs(miss.x), std::abs(miss.y));
  if (!settings.motion.jump || !strengths_are_comparable(settings.config, stored, touch)) {
    return static_cast<int32_t>(distance);
  }
  // After a jump, strength helps to tell touches apart. Peak sums of 1000 and 920 at a distance of
  // 30 cost 20 * 20 + 30 * 30 = 1300.
  const int64_t strength = std::abs(stored.peak_sum - touch.peak_sum) / 4;
  const int64_t cost = strength * strength + distance * distance;
  // Capping the limit at no_match also keeps the cost within 32 bits.
  return cost > std::min(settings.config.jump_cost_limit, no_match) ? no_match
                                                                    : static_cast<int32_t>(cost);
}

struct Match {
  int record = 0;  // in the hypothesis
  int touch = 0;
  int32_t cost = no_match;
};

struct Assignment {
  FixedList<Match, max_table_touches> matches;
  int64_t mean_cost = no_match;
};

// Divides by a multiplication and a shift, whose small errors take part in choosing a hypothesis.
int64_t mean_cost_of(const Assignment& assignment) {
  struct Reciprocal {
    int multiplier;
    int shift;
  };
  // The entry at n - 1 divides by n. Three costs that sum to 300 give 300 * 85 >> 8 = 99, not 100.
  static constexpr std::array<Reciprocal, max_table_touches> reciprocals{{
      {1, 0},  {1, 1},  {85, 8}, {1, 2}, {51, 8}, {21, 7}, {9, 6},  {1, 3}, {7, 6},   {51, 9},
      {23, 8}, {21, 8}, {39, 9}, {9, 7}, {17, 8}, {1, 4},  {15, 8}, {7, 7}, {53, 10}, {51, 10},
  }};
  // A hypothesis without matches can therefore never beat the initial best, whose cost is no_match
  // too.
  if (assignment.matches.empty()) return no_match;
  int64_t sum = 0;
  for (const Match& match : assignment.matches) sum += match.cost;
  const Reciprocal& reciprocal = reciprocals[assignment.matches.size() - 1];
  return (sum * reciprocal.multiplier) >> reciprocal.shift;
}

using CostRow = std::array<int32_t, max_table_touches>;

// A record's cheapest match among the touches that are not taken; the first of equal ones.
Match cheapest_match(int record, const CostRow& costs, int touch_count, uint32_t taken) {
  Match best{record};
  for (int touch = 0; touch < touch_count; ++touch) {
    // The strict comparison skips pairs that cost no_match. If nothing is left, the result keeps
    // its record and a cost of no_match.
    if (costs[touch] < best.cost && !(taken >> touch & 1)) best = {record, touch, costs[touch]};
  }
  return best;
}

// Greedy: the cheapest pair first.
Assignment assign_matches(const MatchSettings& settings, const TrackHypothesis& hypothesis,
                          const TouchList& found) {
  std::array<CostRow, max_table_touches> costs;
  FixedList<Match, max_table_touches> wishes;
  for (const StoredTouch& stored : hypothesis.touches) {
    // One wish is pushed per stored touch, so this index is also the touch's place in the
    // hypothesis and its row in costs.
    const int record = wishes.size();
    const Prediction prediction = predict(settings, hypothesis, stored);
    for (int touch = 0; touch < found.size(); ++touch) {
      costs[record][touch] = match_cost(settings, stored, prediction, found[touch]);
    }
    wishes.push(cheapest_match(record, costs[record], found.size(), 0));
  }

  Assignment assignment;
  uint32_t taken = 0;
  for (int round = 0; round < wishes.size(); ++round) {
    Match& cheapest =
        *std::min_element(wishes.begin(), wishes.end(),
                          [](const Match& a, const Match& b) { return a.cost < b.cost; });
    if (cheapest.cost == no_match) break;
    // The default match left behind costs no_match, which takes the granted record out of later
    // rounds.
    const Match granted = std::exchange(cheapest, {});
    assignment.matches.push(granted);
    taken |= 1u << granted.touch;
    for (Match& wish : wishes) {
      // Only wishes for the touch just taken need a new search. If two records want touch 0 at
      // costs 5 and 8, the first gets it, and the second falls back to its next cheapest free
      // touch.
      if (wish.cost == no_match || wish.touch != granted.touch) continue;
      wish = cheapest_match(wish.record, costs[wish.record], found.size(), taken);
    }
  }
  assignment.mean_cost = mean_cost_of(assignment);
  return assignment;
}

// Without any match, the newest result that was not taken for a large object goes on.
int newest_unsuppressed(const HypothesisRing& ring) {
  for (int frames_back = 0; frames_back < ring.count; ++frames_back) {
    if (!ring.at(frames_back).suppressed) return frames_back;
  }
  // All are suppressed, so the newest is used.
  return 0;
}

}  // namespace

Matching match_touches(const HypothesisRing& ring, const MatchSettings& settings,
                       TouchList& found) {
  Matching matching{newest_unsuppressed(ring)};
  Assignment best;
  for (int frames_back = 0; frames_back < ring.count; ++frames_back) {
    const Assignment assignment = assign_matches(settings, ring.at(frames_back), found);
    // Two matches at a mean of 30 beat one at 40, but one match at 10 does not beat two at 30. On
    // equal costs the newer hypothesis stays.
    if (assignment.mean_cost < best.mean_cost && assignment.matches.size() >= best.matches.size()) {
      best = assignment;
      matching.frames_back = frames_back;
    }
  }

  for (const Match& match : best.matches) {
    // The record is an index into the winning hypothesis, so frames_back and best must change
    // together.
    const StoredTouch& stored = ring.at(matching.frames_back).touches[match.record];
    TrackedTouch& touch = found[match.touch];
    touch.id = stored.id;
    // A finger that fades is still a finger.
    if (stored.kind == TouchKind::region) touch.kind = TouchKind::region;
    matching.costs[match.touch] = match.cost;
  }
  return matching;
}

}  // namespace vexa::touch
