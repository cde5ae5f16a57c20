/*
 * Picks the candidate to report by weighing this frame's scores against the touch count that
 * recent choices had. The candidates are scored and the best three ranked, then the rules run in
 * order: a pair that follows the motion much better, a score strong enough to stand alone, and
 * finally the candidate nearest to the usual count. A doubtful choice is also tested for a large
 * object. State is read throughout the decision and changed only after it, because the rules and
 * the history update need the values left by the previous frame.
 */
#include "ZNR50H/detection/resolver.h"

#include <cstdlib>

#include "ZNR50H/detection/candidate_scores.h"
#include "common/portable_math.h"

namespace vexa::touch {
namespace {

constexpr int settled_frames = 8;  // until then the history is too short to overrule a score
constexpr int large_object_frames = 11;
constexpr int32_t strong_frame = to_signal(400);
constexpr int32_t far_threshold = 7000;  // 1/16 count
constexpr int small_touch_nodes = 20;
constexpr int many_matches = 4;      // a result that continues so many touches is no large object
constexpr int history_majority = 5;  // of its entries

// In levels.
constexpr int firm_run = 5;
constexpr int deep_run = 6;
constexpr int clear_run_lead = 3;

// Leads in points.
constexpr int fair_lead = 15;
constexpr int clear_lead = 30;
constexpr int wide_lead = 41;

// Probabilities, as the classifier gives them.
constexpr double sure_of_new_count = 0.8;
constexpr float sure_of_one_touch = 0.6f;
constexpr float sure_of_several_touches = 0.9f;

// Everything that the rules look at.
struct Contest {
  const ResolverState& state;
  const ClassifierVerdict& verdict;
  const ResolverFrame& frame;
  const Contenders& contenders;
  int usual_touches;  // the commonest count of the history, or 0
  // By score. Only the first is sure to exist.
  const Contender* top = nullptr;
  const Contender* second = nullptr;
  const Contender* third = nullptr;

  bool leads(const Contender* other, int points) const {
    return other && top->score - other->score >= points;
  }
  bool is_usual(const Contender& contender) const { return contender.touches == usual_touches; }
};

int occurrences(const ResolverState& state, int touches) {
  return static_cast<int>(std::count(state.history.begin(), state.history.end(), touches));
}

// Zeros, which fill unused entries, are skipped even when they are the most frequent. A tie goes
// to the smaller count: 1, 1, 2, 2 and four zeros give 1.
int usual_touch_count(const ResolverState& state) {
  int usual = 0;
  int most = 0;
  for (const int touches : state.history) {
    if (touches < 1 || touches > max_table_touches) continue;
    const int times = occurrences(state, touches);
    if (times > most || (times == most && touches < usual)) {
      usual = touches;
      most = times;
    }
  }
  return usual;
}

// Of equal scores, the earlier candidate ranks higher.
void rank(Contest& contest) {
  for (const Contender& contender : contest.contenders) {
    const Contender* placing = &contender;
    bool placed = false;
    for (const Contender** place : {&contest.top, &contest.second, &contest.third}) {
      placed = placed || !*place || contender.score > (*place)->score;
      if (placed) std::swap(*place, placing);
    }
  }
}

const Contender* clearest_with(const Contest& contest, int touches) {
  const Contender* clearest = nullptr;
  for (const Contender& contender : contest.contenders) {
    if (contender.touches != touches) continue;
    if (!clearest || contender.margin > clearest->margin) clearest = &contender;
  }
  return clearest;
}

// One touch has been usual, but two follow the motion far better. Null unless so.
const Contender* better_pair(const Contest& contest) {
  if (contest.frame.after_jump || contest.usual_touches != 1) return nullptr;
  const Contender* const one = clearest_with(contest, 1);
  const Contender* const two = clearest_with(contest, 2);
  // The pair's cost must be under a third of the single touch's: 100 against 301 passes, against
  // 300 does not. A cost of 0 is refused because it can also mean that nothing was matched. The
  // single touch also keeps its place if its run is at least 3 levels longer.
  const bool better = one && two && (contest.top == one || contest.top == two) &&
                      one->run_length < two->run_length + clear_run_lead && two->cost != 0 &&
                      int64_t{two->cost} * 3 < one->cost;
  return better ? two : nullptr;
}

bool top_wins_clearly(const Contest& contest) {
  const Contender* const second = contest.second;
  if (!second) return false;
  // If the two leaders agree on the touch count, the gap between them says nothing about that
  // count, so the lead over the third is accepted instead. Scores of 90, 85 and 55 pass when the
  // first two agree. Without a third contender this way is closed.
  const bool ahead =
      contest.leads(second, clear_lead) ||
      (contest.top->touches == second->touches && contest.leads(contest.third, clear_lead));
  // A high score does not excuse a poor match to the motion. If the second's cost is 0, the top's
  // must be 0 too.
  return ahead && contest.top->cost <= 3 * int64_t{second->cost};
}

bool count_is_already_changing(const Contest& contest) {
  // The pair rule chooses two touches while one is still usual. Without the sticky flag, that
  // mismatch would itself count as a change under way.
  return !contest.state.sticky_pair && contest.state.chosen_touches != contest.usual_touches;
}

bool classifier_backs_new_count(const Contest& contest) {
  // The classification is a logarithm, so exp turns it back into a probability; 0.8 corresponds to
  // about -0.22.
  return contest.leads(contest.second, wide_lead) && !contest.is_usual(*contest.top) &&
         contest.verdict.recent && portable::exp(contest.top->classification) > sure_of_new_count;
}

bool masses_back_new_count(const Contest& contest) {
  // Both leaders must consist of small touches, and the usual count must fill at least 5 of the 8
  // history entries.
  return contest.second && contest.top->largest_touch_nodes < small_touch_nodes &&
         contest.second->largest_touch_nodes < small_touch_nodes &&
         occurrences(contest.state, contest.usual_touches) >= history_majority &&
         !contest.is_usual(*contest.top) && contest.top->steadiest;
}

bool score_overrules_history(const Contest& contest) {
  if (contest.state.resolved_frames < settled_frames || top_wins_clearly(contest)) return true;
  // A negative dip shuts out these two reasons for a new count, but not a clear win before them or
  // the mass rule after them.
  if (!contest.frame.negative_dip &&
      (count_is_already_changing(contest) || classifier_backs_new_count(contest))) {
    return true;
  }
  return masses_back_new_count(contest);
}

// The last choice had so much room that a far threshold is no continuation of it.
bool last_choice_was_wide(const Contest& contest) {
  const LevelCandidate& last = contest.state.chosen;
  // The second condition means that the threshold is below half the lowest peak: 300 against 700
  // passes, since 300 < 400.
  const bool deep =
      last.run_depth >= deep_run && last.threshold < last.min_peak_above - last.threshold;
  const bool held =
      (last.flags & candidate_flag::closest_to_chosen) != 0 && contest.frame.maximum > strong_frame;
  return contest.state.resolved_frames > 0 && (deep || held);
}

const Contender* closest_to_usual(const Contest& contest, int32_t max_threshold_distance) {
  const auto excess = [&](const Contender& one) {
    return std::abs(contest.usual_touches - one.touches);
  };
  const Contender* closest = nullptr;
  for (const Contender& contender : contest.contenders) {
    if (contender.threshold_distance > max_threshold_distance) continue;
    // For equal distance from the usual count, either a lower cost or a longer run is enough to
    // replace the current pick, so the order of the candidates can matter. The result is null if
    // the limit excludes all of them.
    if (!closest || excess(contender) < excess(*closest) ||
        (excess(contender) == excess(*closest) &&
         (contender.cost < closest->cost || contender.run_length > closest->run_length))) {
      closest = &contender;
    }
  }
  return closest;
}

const Contender& choose_by_history(const Contest& contest) {
  const Contender* closest =
      last_choice_was_wide(contest) ? closest_to_usual(contest, far_threshold) : nullptr;
  // If the distance limit left nothing, the search is repeated without one, so one or more
  // contenders always yield a result.
  if (!closest) closest = closest_to_usual(contest, INT32_MAX);
  // A cost of 0 with no matches is missing evidence, not a perfect fit; the top contender is taken
  // if it has a real cost.
  const bool matched_nothing = closest->cost == 0 && closest->matches == 0;
  return matched_nothing && contest.top->cost != 0 ? *contest.top : *closest;
}

// The classifier still sees the usual count in a single region, though no level splits it so.
bool is_large_object(const Contest& contest) {
  const int usual = contest.usual_touches;
  if (!contest.verdict.recent || contest.verdict.region_count != 1) return false;
  // A candidate with the usual count rules this out, because it could have been chosen itself. The
  // bound on the count also keeps the index below within the four classes.
  if (usual < 1 || usual > class_count || clearest_with(contest, usual)) return false;
  return contest.verdict.probabilities[0][usual - 1] >
         (usual == 1 ? sure_of_one_touch : sure_of_several_touches);
}

struct Choice {
  const Contender& winner;
  bool doubtful;  // enough to look for a large object
  bool by_pair_rule;
};

Choice choose(const Contest& contest) {
  const int count = contest.contenders.size();
  const Contender* const pair = better_pair(contest);
  // The pair rule comes first and wins even over a top score that would overrule the history.
  if (pair || score_overrules_history(contest)) {
    const Contender& winner = pair ? *pair : *contest.top;
    const bool doubtful = contest.state.resolved_frames >= large_object_frames &&
                          winner.matches < many_matches && count > 2;
    return {winner, doubtful, pair != nullptr};
  }
  return {choose_by_history(contest), count > 3 && !contest.leads(contest.second, fair_lead),
          false};
}

void push_history(ResolverState& state, int touches) {
  state.history[state.history_index] = touches;
  state.history_index = (state.history_index + 1) % static_cast<int>(state.history.size());
}

// Touches that merge only at the very lowest level are about to be seen apart.
bool hides_a_touch(const Contest& contest, const Contender& winner) {
  // The history then gets one touch more than is reported: a winner with 1 touch records 2,
  // preparing the usual count for the split.
  const Contender& longest = longest_run(contest.contenders);
  const int count = contest.contenders.size();
  return winner.level == 0 && winner.run_length == 1 && (count == 2 || count == 3) &&
         longest.run_length >= firm_run && longest.touches > winner.touches;
}

void update_history(ResolverState& state, const Contest& contest, const Contender& winner) {
  if (state.resolved_frames >= settled_frames) {
    push_history(state, winner.touches + (hides_a_touch(contest, winner) ? 1 : 0));
    return;
  }
  push_history(state, winner.touches);
  // While the history is short, a rising count is entered twice so that it takes over sooner.
  // After 1, 1, two choices of 2 leave 1, 1, 2, 2, 2, 2, and 2 becomes usual.
  if (contest.usual_touches < winner.touches) push_history(state, winner.touches);
}

void remember_choice(ResolverState& state, const TrackedCandidate& chosen, int touches) {
  const int32_t threshold = chosen.candidate.threshold;
  state.chosen = chosen.candidate;
  state.chosen_touches = touches;
  // Averages the new threshold with the old smoothed one, so 400 followed by 480 gives 440. The
  // first choice has nothing to average with and is taken as it is.
  state.smoothed_threshold =
      state.resolved_frames > 0 ? (threshold + state.smoothed_threshold) >> 1 : threshold;
  // Cleared first so that ids missing from the chosen table do not keep a mass from an earlier
  // frame.
  state.chosen_masses = {};
  for (const TrackedTouch& touch : chosen.table.touches) {
    state.chosen_masses[touch.id] = coarse_reference_mass(touch);
  }
  if (state.resolved_frames < INT32_MAX) ++state.resolved_frames;
}

}  // namespace

Resolution resolve_candidates(ResolverState& state, const ProcessorConfig& config,
                              std::span<const TrackedCandidate> candidates,
                              const ClassifierVerdict& verdict, const ResolverFrame& frame) {
  // The write index need not be reset, since the history is only counted and its order has no
  // meaning.
  if (state.resolved_frames <= 1) state.history = {};
  const Contenders contenders = score_candidates(state, config, candidates, verdict.vote);
  Contest contest{state, verdict, frame, contenders, usual_touch_count(state)};
  rank(contest);

  const Choice choice = choose(contest);
  const Resolution resolution{choice.winner.index, choice.doubtful && is_large_object(contest)};

  // Must come before the frame count changes below, which decides how the history is written.
  update_history(state, contest, choice.winner);
  const TrackedCandidate& chosen = candidates[resolution.index];
  const int live_touches = chosen.table.count_if(is_live);
  // A lone candidate without live touches ends the sequence, and the next frame starts with an
  // empty history. With several candidates the choice is remembered even if it has no live touch.
  if (candidates.size() == 1 && live_touches == 0) {
    state.resolved_frames = 0;
    state.chosen.threshold = 0;
  } else {
    remember_choice(state, chosen, choice.winner.touches);
  }
  state.sticky_pair = choice.by_pair_rule || (state.sticky_pair && live_touches == 2);
  return resolution;
}

}  // namespace vexa::touch
