/*
 * Tests what happens to tracked touches on their way into the report slots: catch-up, holding back
 * at borders, edge exit, coasting, shape, smoothing and the stationary lock. The Output tests
 * drive the whole processor through the rig, so the expected numbers follow from its geometry of
 * 100 units per node and 50 micrometres per unit. The smoothing and lock tests skip the processor
 * and feed a single confirmed touch through one stage with pass_through. There the stage's state
 * belongs to the caller and has to be reset before first use.
 */
#include "ZNR50H/output/smoothing.h"
#include "ZNR50H/output/stationary_lock.h"
#include "tests/touch/processor/rig.h"

namespace vexa::touch {
namespace {

using Output = ProcessorTest;

TEST_F(Output, CatchUpReportsTheTentativePositionsInSlotsOfTheirOwn) {
  confirm_in(4);
  config.report.catch_up = true;
  // The moving touch has three tentative frames before the one that confirms it. Limit 2 therefore
  // gives two old positions and the current one, while limit 4 finds just three old ones and gives
  // four slots.
  for (const auto& [limit, slots] : {std::pair{4, 4}, {2, 3}, {3, 3}, {0, 1}}) {  // 3 is refused
    SCOPED_TRACE(limit);
    config.report.catch_up_limit = limit;
    ASSERT_TRUE(start());
    frames(5, {{2, 2}});
    for (int column = 5; column <= 8; ++column) frame({{2, 2}, {9, column}});
    ASSERT_EQ(output.slot_count, slots);
    for (int back = 0; back < slots; ++back) {
      // Slots run from oldest to newest: the last holds column 8 at x 850, and each slot before it
      // lies 100 units back. The resting touch is repeated in all of them.
      EXPECT_EQ(slot(slots - 1 - back), (Reports{{0, 250, 250}, {1, 850 - 100 * back, 950}}));
    }
    frame({{2, 2}, {9, 9}});
    EXPECT_EQ(output.slot_count, 1);
  }
}

TEST_F(Output, ASlotResetForgetsWhatIsHeldBackAndWhatIsSmoothed) {
  confirm_in(3);
  config.report.catch_up = true;
  config.report.catch_up_limit = 4;
  config.smoothing.enable = true;
  // Returns slot 0, the oldest position sent in the confirming frame. It is from the first frame
  // if the history survived the reset, and from the current one if not.
  const auto first_report_after = [&](auto reset) {
    start();
    frames(2, {{2, 2}, {9, 5}});
    reset();
    frame({{2, 3}, {9, 6}});
    return slot(0);
  };
  // id_count is one past the last id, so this call resets nothing and both touches start from
  // their first positions.
  EXPECT_EQ(first_report_after([&] { reset_touch_slot(*processor, id_count); }),
            (Reports{{0, 250, 250}, {1, 550, 950}}));
  EXPECT_EQ(first_report_after([&] { reset_touch_slot(*processor, 1); }),
            (Reports{{0, 250, 250}, {1, 650, 950}}));
  EXPECT_EQ(first_report_after([&] { reset_slot_table(*processor); }),
            (Reports{{0, 350, 250}, {1, 650, 950}}));

  // After this reset touch 1 lands exactly on 750, while touch 0 is still smoothed, halfway from
  // 350 to 450.
  reset_touch_slot(*processor, 1);
  EXPECT_EQ(frame({{2, 4}, {9, 7}}), (Reports{{0, 400, 250}, {1, 750, 950}}));
}

TEST_F(Output, AHeldBackTouchIsFirstReportedOnTheBorderThatItCameOver) {
  // 10000 micrometres are 200 units, so the margins cover columns 0 and 1 and rows 14 and 15.
  config.report = {.left_margin_um = 10000, .bottom_margin_um = 10000};
  EXPECT_EQ(frame({{5, 0}}).size(), 1u);

  input.hold_back = true;
  ASSERT_TRUE(start());
  EXPECT_EQ(frame({{5, 0}}), Reports{});
  EXPECT_EQ(frame({{5, 1}}), Reports{});
  // The line from (150, 550) to (350, 650) is extended back to the border: at x 0 it has y = 550 -
  // 150 / 2 = 475. The true position follows one frame later.
  EXPECT_EQ(frame({{6, 3}}), (Reports{{0, 0, 475}}));
  EXPECT_EQ(frame({{6, 3}}), (Reports{{0, 350, 650}}));
  EXPECT_EQ(frame({{6, 1}}), (Reports{{0, 150, 650}}));  // once in, it may go anywhere

  ASSERT_TRUE(start());
  EXPECT_EQ(frame({{14, 9}}), Reports{});
  EXPECT_EQ(frame({{13, 9}}), (Reports{{0, 950, 1600}}));
  EXPECT_EQ(frame({{14, 9}}), Reports{});  // it turned back at once
}

TEST_F(Output, AFastSwipeEndsOnTheEdgeOnce) {
  // The band of 10000 micrometres is 200 units wide and starts at x 1800 on the right, so the last
  // case lifts at 1750, 50 units short of it. The slanting swipe lifts at (150, 850) and moves 100
  // down for 300 across, so it meets the edge at y 900.
  config.edge_exit = {true, 10000, 2500};
  const struct {
    const char* name;
    Dot start;
    int row_step;
    int column_step;
    bool exchange;
    Position last;
  } cases[] = {
      {"level, to the right", {8, 9}, 0, 3, false, {1999, 850}},
      {"slanting, to the left", {5, 10}, 1, -3, false, {0, 900}},
      {"to the top", {10, 12}, -3, 0, false, {1250, 0}},
      {"exchanged axes", {8, 9}, 0, 3, true, {850, 1999}},
      {"too slow", {8, 13}, 0, 2, false, {1950, 850}},
      {"lifted short of the band", {8, 8}, 0, 3, false, {1750, 850}},
  };
  const Dot resting{0, 0};  // an earlier touch must not keep a later one from being served
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    config.panel.exchange_axes = one.exchange;
    ASSERT_TRUE(start());
    frames(5, {resting});
    for (int step = 0; step < 4; ++step) {
      frame({resting,
             {one.start.row + step * one.row_step, one.start.column + step * one.column_step}});
    }
    const Reported before = slot(0)[1];
    const Reported last{1, one.last.x, one.last.y};
    EXPECT_EQ(frame({resting})[1], last);
    // A touch moved to the edge is gone in the next frame. One that stayed where it lifted is
    // still reported, as a coasting touch.
    EXPECT_EQ(frame({resting}).size(), before == last ? 2u : 1u);
  }
}

TEST_F(Output, OnlyTheCoastingTouchFarthestFromTheLargestIsReported) {
  frames(3, {{2, 2}, {2, 8}, {2, 17}, {12, 16}});
  // From (1650, 1250), touch 0 is 1400 across and 1000 down the panel, farther than touches 1 and
  // 2. The touch still on the panel comes first in the slot.
  EXPECT_EQ(frame({{12, 16}}), (Reports{{3, 1650, 1250}, {0, 250, 250}}));
}

// A touch that is still tentative is the one to keep the coasting touch apart from.
TEST_F(Output, ACoastingTouchIsKeptFarFromANewOneThatIsNotYetReported) {
  confirm_in(3);
  const Dot left{2, 2};
  const Dot right{2, 17};
  const Dot landing{14, 2};
  frames(3, {left, right});
  EXPECT_EQ(frame({left, right, landing}), (Reports{{0, 250, 250}, {1, 1750, 250}}));
  // From the new touch at (250, 1450), the right one is farther away than the left, which is 1200
  // units straight up.
  EXPECT_EQ(frame({landing}), (Reports{{1, 1750, 250}}));
  EXPECT_EQ(frame({landing}), (Reports{{2, 250, 1450}, {1, 1750, 250}}));
}

TEST_F(Output, ShapeComesFromTheMomentsAndOutlastsAMissedFrame) {
  config.shape = {true, 64, 4};
  const auto shape = [&] {
    const TouchEntry& e = entry();
    return std::array{e.amplitude, e.orientation, e.shape_valid, e.major_axis, e.minor_axis};
  };
  frame(block(4, 4, 4, 2));
  EXPECT_EQ(shape(), (std::array{2000, 0, 1, 40, 10}));
  frame(block(4, 4, 4, 2, 500));
  // The filter weight of 4 averages old and new equally: (2000 + 1000) / 2 = 1500. The axes stay,
  // because halving all counts does not change the form.
  EXPECT_EQ(shape(), (std::array{1500, 0, 1, 40, 10}));
  frame();
  EXPECT_EQ(shape(), (std::array{1500, 0, 1, 40, 10}));

  // Empty frames let the old touch end, so that its filtered sums do not mix with the next shape.
  frames(20);
  frame({{4, 4}, {4, 5}, {5, 4}, {5, 5}, {5, 6}, {6, 5}, {6, 6}, {7, 7, 0}});
  EXPECT_THAT(entry().orientation, testing::AnyOf(-45, -44));
  input.noise_level = 2;
  frame(block(4, 4, 4, 2));
  EXPECT_EQ(shape(), (std::array{255, 0, 0, 0, 0}));

  input.noise_level = 0;
  config.panel.exchange_axes = true;
  ASSERT_TRUE(start());
  frame(block(4, 4, 4, 2));
  EXPECT_EQ(entry().orientation, 90);
}

TEST_F(Output, ASumThatFiltersToNoEllipseGivesAnUnknownShape) {
  // For the mass this gives 2 * 8000 - 20000 = -4000. The second block has the same mass and
  // centre, but its row variance is 5.25 against 1.25, and 2 * 1.25 - 5.25 is negative as well.
  config.shape = {true, 64, 16};  // the old sums count twice, the new ones negatively
  // The second frame drives the filtered mass, or the row variance, below 0.
  for (const auto& second : {block(4, 4, 4, 2, 2500), block(2, 4, 8, 2, 500)}) {
    ASSERT_TRUE(start());
    frame(block(4, 4, 4, 2));
    frame(second);
    const TouchEntry& e = entry();
    EXPECT_EQ((std::array{e.amplitude, e.orientation, e.shape_valid, e.major_axis, e.minor_axis}),
              (std::array{255, 0, 0, 0, 0}));
  }
}

// Sends a confirmed touch along x through a stage.
template <typename Stage>
std::vector<int> pass_through(const std::vector<int>& path, Stage stage) {
  std::vector<int> result;
  for (const int x : path) {
    ReportTables reports;
    reports.push({0, TouchState::confirmed});
    reports[0].points.push({{x, 0}});
    stage(reports);
    result.push_back(reports[0].points[0].position.x);
  }
  return result;
}

TEST(Smoothing, LagsASlowDragAndFollowsAFastOne) {
  const auto lag_at = [](int speed, int motion_scale) {
    SmoothingState state;
    reset_smoothing_state(state, {true, motion_scale});
    std::vector<int> path;
    // 150 steps are enough for the lag to settle even at the slowest speed.
    for (int step = 0; step < 150; ++step) path.push_back(step * speed);
    const auto smoothed = pass_through(
        path, [&](ReportTables& reports) { update_adaptive_smoothing(state, reports); });
    return path.back() - smoothed.back();
  };
  // In a steady drag the lag is the speed times the weight of the old position.
  EXPECT_NEAR(lag_at(1, 16), 15, 1);
  // The weight falls as speed rises: 7, 3, 1, then 0. Doubling the motion scale brings it back to
  // 1 at speed 102.
  EXPECT_EQ(lag_at(3, 16), 7 * 3);
  EXPECT_EQ(lag_at(8, 16), 3 * 8);
  EXPECT_EQ(lag_at(50, 16), 1 * 50);
  EXPECT_EQ(lag_at(102, 16), 0);
  EXPECT_EQ(lag_at(102, 32), 1 * 102);
}

TEST(Smoothing, BlendsInFixedPoint) {
  // The strength is the weight of the old position against 1 for the new, and 0 returns the new
  // one unchanged. Strength 1 gives 42000.5, rounded up. Where strength + 1 is no power of two,
  // fixed point falls a little short: 29993 at strength 5, where exact division gives 30000.
  for (const auto& [strength, expected] : {std::pair{0, Position{60001, -7}},
                                           {1, {42001, -3}},
                                           {5, {29993, -1}},
                                           {11, {26993, -1}},
                                           {23, {25494, 0}},
                                           {31, {25125, 0}}}) {
    EXPECT_EQ(blend_position({24000, 0}, {60001, -7}, strength), expected) << strength;
  }
}

using Lock = ProcessorTest;

TEST_F(Lock, HoldsThenEasesOutThenLocksAgain) {
  config.lock = {true, 500, 250, 200};  // 10 and 5 units
  StationaryLock lock;
  reset_stationary_lock(lock, config);
  const auto pass = [&](const std::vector<int>& path) {
    return pass_through(path, [&](ReportTables& reports) { apply_stationary_lock(lock, reports); });
  };
  // A distance of exactly 10 units still holds.
  EXPECT_EQ(pass({100, 110, 90, 105}), (std::vector{100, 100, 100, 100}));
  // The gap to the finger closes over five frames: 30, 30, 20, 15, 0.
  EXPECT_EQ(pass({140, 150, 160, 170, 180}), (std::vector{110, 120, 140, 155, 180}));
  EXPECT_EQ(pass(std::vector(20, 180)).back(), 180);
  EXPECT_EQ(pass({181}), std::vector{181});  // not yet at rest
  pass(std::vector(5, 180));
  // The renewed lock holds within 5 units, not 10. At 186 it lets go, this time without easing.
  EXPECT_EQ(pass({185, 175, 186, 200}), (std::vector{180, 180, 186, 200}));
}

}  // namespace
}  // namespace vexa::touch
