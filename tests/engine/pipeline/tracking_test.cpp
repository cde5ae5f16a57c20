// From one frame's touches to the next: ids, smoothing and debouncing.
#include <gmock/gmock.h>

#include <vector>

#include "Tessell2/pipeline/debounce.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// All touches lie on the same row, so distances in these tests are differences in x.
Touch at(int x, uint16_t energy = 500) {
  return {.position = {1000, static_cast<int16_t>(x)}, .energy = energy};
}

std::vector<int> ids_of(const TouchList& touches) {
  std::vector<int> ids;
  for (const Touch& touch : touches) ids.push_back(touch.id);
  return ids;
}

class Tracking : public testing::Test {
 protected:
  Tracking() {
    settings.touch_config.DebounceThreshold = 1000;
    settings.touch_config.Debounceframes2ignore = 3;
    settings.touch_config.Debounceframes2ignore_Clean = 1;
  }

  // Both return ids. A touch may be 127 from where its track was heading.
  std::vector<int> track(const std::vector<Touch>& found) {
    touches.clear();
    for (const Touch& touch : found) touches.push(touch);
    // Ids are assigned before the history takes in this frame, since the match is made against
    // where each track was heading until now.
    assign_tracks(tracker, touches, 128);
    update_track_history(tracker, touches);
    return ids_of(touches);
  }
  std::vector<int> settle(const std::vector<Touch>& found) {
    track(found);
    debounce_and_vote_classes(debouncer, tracker, touches, noise, settings);
    return ids_of(debouncer.settled);
  }

  Settings settings;
  Noise noise;
  Tracker tracker;
  Debouncer debouncer;
  TouchList touches;
};

TEST_F(Tracking, TheNearestTouchWithinTheLimitKeepsTheId) {
  track({at(1000)});
  // Ids come back in the order of the touches given. The touch at 1050 is 50 away and keeps id 0,
  // while the one at 900 is 100 away and has to start a new track.
  EXPECT_THAT(track({at(900), at(1050)}), ElementsAre(1, 0));
  // Track 1 stood at 900, and 772 is 128 away, one too far. Track 0 went from 1000 to 1050 and is
  // heading for 1100, so 1227 is 127 away and still belongs to it.
  EXPECT_THAT(track({at(772), at(1227)}), ElementsAre(2, 0));
  EXPECT_THAT(track({at(3000), at(772)}), ElementsAre(1, 2));
}

TEST_F(Tracking, FastTouchesCrossAndAreToldApartByTheirEnergy) {
  track({at(1000, 4000), at(1400, 800)});
  track({at(1100, 4000), at(1300, 800)});
  EXPECT_EQ(tracker.moving_count, 2);
  // Both tracks are heading for 1200 and both touches are 1 away from it, so distance cannot
  // decide and the energies do.
  EXPECT_THAT(track({at(1199, 800), at(1201, 4000)}), ElementsAre(1, 0));
}

TEST_F(Tracking, WithNoIdLeftAJumpingTouchTakesThatOfTheNearestLostTrack) {
  std::vector<Touch> found;
  for (int k = 0; k < max_touches; ++k) found.push_back(at(500 * k));
  track(found);
  found[2] = at(3700);
  found[7] = at(1200);
  // 3700 is 200 from where track 7 was lost and 1200 is 200 from track 2. Both are beyond the
  // limit of 128, but with all ten ids in use the two swap.
  EXPECT_THAT(track(found), ElementsAre(0, 1, 7, 3, 4, 5, 6, 2, 8, 9));
}

TEST_F(Tracking, WeakAndNoisyTouchesSettleLater) {
  struct Case {
    uint16_t energy, noisy_history;
    int16_t noise_smooth;
    int frames;
  };
  for (const Case& test :
       {Case{501, 0, 0, 1}, Case{500, 0, 0, 3}, Case{521, 1, 10, 2}, Case{520, 1, 10, 5}}) {
    // The debouncer is not reset, so it has to notice by itself that the touch of the previous
    // case is gone.
    tracker = {};
    noise = {.noisy_history = test.noisy_history, .noise_smooth = test.noise_smooth};
    for (int frame = 1; frame <= test.frames; ++frame) {
      // The count is compared with a truth value: no settled touch before the last frame, and one
      // in it.
      EXPECT_EQ(settle({at(1000, test.energy)}).size(), frame == test.frames) << test.energy;
    }
    noise.noisy_history = 1;
    EXPECT_THAT(settle({at(1000, 1)}), ElementsAre(0)) << "once settled, it stays so";
  }
}

TEST_F(Tracking, TheFirstTouchToSettleGetsTheLowestId) {
  EXPECT_THAT(settle({at(1000), at(2000)}), IsEmpty());
  // The stronger touch settles first and gets id 0, although it comes second in the list. The
  // settled ids are thus separate from those of the tracker, and the last line shows that 1 does
  // not move down when 0 lifts.
  EXPECT_THAT(settle({at(1000), at(2000, 5000)}), ElementsAre(0));
  EXPECT_EQ(debouncer.tracks[0].record.history[0].touch.position.x, 2000);
  EXPECT_THAT(settle({at(1000), at(2000, 5000)}), ElementsAre(1, 0));
  EXPECT_THAT(settle({at(1000)}), ElementsAre(1));
}

TEST_F(Tracking, AFullHistoryVotesOnceAndOnlyForAnEraser) {
  for (const ObjectClass seen : {ObjectClass::eraser, ObjectClass::palm}) {
    tracker = {};
    settings.classes = init_classifier_tables();
    Track& first = debouncer.tracks[0];
    for (int frame = 0; frame < max_history; ++frame) settle({at(1000)});
    // The classes are overwritten once the history is full, so the vote in the next frame finds a
    // clear majority. The second of the two frames shows that it is not held again.
    for (HistoryEntry& entry : first.record.history) entry.object_class = seen;
    for (const bool votes : {true, false}) {
      EXPECT_THAT(settle({at(1000)}), ElementsAre(0));
      EXPECT_EQ(first.class_changed, votes && seen == ObjectClass::eraser);
    }
    EXPECT_EQ(first.track_class, seen == ObjectClass::eraser ? seen : ObjectClass::finger);
  }
}

TEST(Snapping, SmoothsSlowTouchesAndCarriesSwipesToTheBorder) {
  const CompTable table{64};
  EdgeLimits edges{.y = {&table, 2559}, .x = {&table, 2559}};  // as many report units as the span
  compute_edge_limits(edges, 20, 20);
  struct Case {
    Position from, to;
    int16_t ratio;
    std::array<int, 3> y_x_movement;
  };
  // A slow step is damped: 32 in x moves 2 and 15 in y nothing, a movement of 2 x 2 = 4. A fast
  // one goes half the way, 50 x 50 + 200 x 200 = 42500. The swipe from 2000 is carried on to the
  // border at 2560, 560 in x and in proportion 100 x 560 / 400 = 140 in y, and its movement stops
  // at 65535.
  for (const Case& test :
       std::vector<Case>{{{1000, 1000}, {1015, 968}, 1, {1000, 998, 4}},
                         {{1000, 1000}, {1100, 1400}, 1, {1050, 1200, 42500}},
                         {{1000, 2000}, {1100, 2400}, 1, {1140, 2560, 65535}},
                         {{1000, 2000}, {1100, 2400}, 2, {1050, 2200, 42500}},
                         {{1000, 2000}, {1100, 2400}, 0, {1050, 2200, 42500}},
                         {{1000, 2140}, {1100, 2540}, 1, {1050, 2340, 42500}},  // it has arrived
                         {{500, 100}, {100, 10}, 1, {0, 0, 65535}},
                         {{1000, 0}, {1000, 63}, 1, {1000, 0, 0}},
                         {{1000, 2400}, {1000, 2553}, 1, {1000, 2419, 361}}}) {
    TouchList previous, touches;
    previous.push({.id = 3, .position = test.from});
    touches.push({.id = 3, .position = test.to});
    // This id has no touch in the previous frame, so there is nothing to smooth against. It stays
    // where it is and its movement is unknown.
    touches.push({.id = 0, .position = test.to});
    const SnapList snapped = snap_edge_swipes(touches, previous, edges, test.ratio);
    EXPECT_EQ(
        (std::array<int, 3>{snapped[0].position.y, snapped[0].position.x, snapped[0].movement}),
        test.y_x_movement);
    EXPECT_EQ(snapped[1].position.x, test.to.x);
    EXPECT_EQ(snapped[1].movement, unknown_movement);
  }
}

}  // namespace
}  // namespace vexa::engine
