// Each test starts from a contest that the history decides, and adds what one rule needs.
#include "ZNR50H/detection/resolver.h"

#include "tests/touch/processor/rig.h"

namespace vexa::touch {
namespace {

// Holds two competing candidates and the state from earlier frames. A test changes one or two
// inputs and checks which index wins; index 0 is `usual` and 1 is `rival` because of the order in
// which the constructor adds them.
class Resolver : public ProcessorTest {
 protected:
  static constexpr int usual = 0;  // one touch, as in the last frames
  static constexpr int rival = 1;  // two touches, and 20 points ahead for its low threshold

  Resolver() {
    config.resolver = {.low_threshold_limit = 2000};
    state = {.resolved_frames = 20,
             .history = {1, 1, 1, 1, 1, 1, 1, 1},
             .chosen = {.threshold = 3001},
             .chosen_touches = 1,
             .smoothed_threshold = 3100};
    add(1, 3000);
    add(2, 1000);
  }

  // Appends a candidate with confirmed touches numbered from 0. Cost 10 and one match are the
  // baseline that the tests' cost ratios refer to.
  void add(int touches, int32_t threshold) {
    TrackedCandidate& one = candidates.emplace_back();
    one.candidate = {.level = 5, .threshold = threshold, .run_length = 3};
    for (int id = 0; id < touches; ++id) one.table.touches.push({id, TouchState::confirmed});
    one.table.mean_cost = 10;
    one.table.match_count = 1;
  }

  // On a copy of the state, which is left in `after`.
  Resolution resolve() {
    after = state;
    return resolve_candidates(after, config, candidates, verdict, conditions);
  }
  int winner() { return resolve().index; }

  ResolverState state;
  ResolverState after;
  std::vector<TrackedCandidate> candidates;
  ClassifierVerdict verdict;
  ResolverFrame conditions;
};

TEST_F(Resolver, TheUsualCountWinsOnceTheHistoryIsLongEnough) {
  EXPECT_EQ(winner(), usual);
  // The smoothed threshold moves halfway to the winner's: (3100 + 3000) / 2.
  EXPECT_EQ(after.smoothed_threshold, 3050);
  state.resolved_frames = 7;
  EXPECT_EQ(winner(), rival);
  // A new count takes the first two history entries at once.
  EXPECT_EQ(after.history, (std::array{2, 2, 1, 1, 1, 1, 1, 1}));
}

TEST_F(Resolver, AClearLeadWinsUnlessItTracksFarWorse) {
  // Once its touch counts as changed, the usual candidate no longer holds off the rival's lead. A
  // cost of 31 against 10 then reverses the result.
  candidates[usual].table.touches[0].changed = true;
  EXPECT_EQ(winner(), rival);
  candidates[rival].table.mean_cost = 31;
  EXPECT_EQ(winner(), usual);
}

TEST_F(Resolver, TwoLeadersThatAgreeNeedOnlyBeClearOfTheThird) {
  candidates[usual].table.touches[0].changed = true;
  // The third candidate also has two touches and a low threshold, so it runs close to the rival
  // but agrees with it on the count.
  add(2, 1100);
  EXPECT_EQ(winner(), rival);
}

TEST_F(Resolver, APairThatTracksThreeTimesBetterWinsAndSticks) {
  candidates[usual].table.mean_cost = 30;
  EXPECT_EQ(winner(), usual);
  // Exactly three times the cost, 30 against 10, is not enough; 31 is.
  candidates[usual].table.mean_cost = 31;
  EXPECT_EQ(winner(), rival);
  EXPECT_TRUE(after.sticky_pair);
  conditions.after_jump = true;
  EXPECT_EQ(winner(), usual);
  conditions.after_jump = false;
  // Takes away what the rival gained from its low threshold and run length. Better tracking alone
  // does not carry the pair.
  config.resolver.low_threshold_limit = 0;
  candidates[rival].candidate.run_length = 0;
  EXPECT_EQ(winner(), usual);
}

TEST_F(Resolver, AChangeUnderWayGoesOnUnlessTheFrameDips) {
  // The last choice was two touches while the history still says one, which is what marks a change
  // under way.
  state.chosen_touches = 2;
  EXPECT_EQ(winner(), rival);
  conditions.negative_dip = true;
  EXPECT_EQ(winner(), usual);
  conditions.negative_dip = false;
  state.sticky_pair = true;
  EXPECT_EQ(winner(), usual);
}

TEST_F(Resolver, TheClassifierBacksALeaderThatTracksWorse) {
  verdict.recent = true;
  candidates[usual].table.classification_score = -3;
  candidates[rival].table.mean_cost = 100;
  // Scores nearer to 0 are better. At ten times the usual cost, the rival still wins with -0.2 but
  // not with -0.25.
  candidates[rival].table.classification_score = -0.2f;
  EXPECT_EQ(winner(), rival);
  candidates[rival].table.classification_score = -0.25f;
  EXPECT_EQ(winner(), usual);
}

TEST_F(Resolver, SteadyMassesBackASmallLeader) {
  state.chosen_masses[0] = 0;
  // The mass goes from 0 to 2416, which lets the rival win. With 20 reference nodes the same step
  // does not.
  candidates[usual].table.touches[0].reference_mass = 151 * 16;
  EXPECT_EQ(winner(), rival);
  candidates[usual].table.touches[0].reference_nodes = 20;
  EXPECT_EQ(winner(), usual);
}

TEST_F(Resolver, TheUsualCountLosesIfItMatchedNothingOrLiesFarFromAWideChoice) {
  // A cost of 0 must not pass for perfect tracking when nothing was matched.
  candidates[usual].table.mean_cost = candidates[usual].table.match_count = 0;
  EXPECT_EQ(winner(), rival);

  candidates[usual].table.match_count = 1;
  candidates[usual].candidate.threshold = 10101;
  EXPECT_EQ(winner(), usual);
  // The usual candidate at 10101 is ruled out by distance only after the last choice gets a run
  // depth of 6 and a min_peak_above of 6003, against its threshold of 3001.
  state.chosen = {.threshold = 3001, .run_depth = 6, .min_peak_above = 6003};
  EXPECT_EQ(winner(), rival);
  state.smoothed_threshold = 20000;  // both are far
  EXPECT_EQ(winner(), usual);
}

TEST_F(Resolver, ACountThatOnlyTheClassifierSeesIsALargeObject) {
  state.history.fill(3);
  // The candidates have one, two and four touches, so none offers the three that the history holds
  // and the classifier gives 0.91. Adding one with three touches clears the large object, as does
  // a probability of 0.89.
  add(4, 4000);
  verdict = {.recent = true, .region_count = 1, .probabilities = {{{0, 0, 0.91f, 0}}}};
  EXPECT_TRUE(resolve().large_object);
  verdict.probabilities[0][2] = 0.89f;
  EXPECT_FALSE(resolve().large_object);
  verdict.probabilities[0][2] = 0.91f;
  add(3, 5000);
  EXPECT_FALSE(resolve().large_object);
}

TEST_F(Resolver, AMergeAtTheLowestLevelCountsAsOneTouchMore) {
  candidates[usual].candidate = {.level = 0, .threshold = 3000, .run_length = 1};
  candidates[rival].candidate.run_length = 5;
  EXPECT_EQ(winner(), usual);
  // The winner has one touch, yet 2 enters the history.
  EXPECT_EQ(after.history[0], 2);
}

TEST_F(Resolver, AnEmptyPanelStartsAfresh) {
  candidates.clear();
  add(1, 3000);
  // A coasting touch still counts as present, so the frame count goes on from 20 to 21. With only
  // a lost touch, the state is cleared.
  candidates[0].table.touches[0].state = TouchState::coasting;
  resolve();
  EXPECT_EQ(after.resolved_frames, 21);
  candidates[0].table.touches[0].state = TouchState::lost;
  resolve();
  EXPECT_EQ(after.resolved_frames, 0);
  EXPECT_EQ(after.chosen.threshold, 0);
}

}  // namespace
}  // namespace vexa::touch
