/*
 * Feeds a processor small frames of dots, given as row, column and counts, and checks the
 * positions and ids that it reports. In the rig's default geometry a node covers 100 units and a
 * dot stands for the middle of its node, so row 2, column 2 gives 250, 250. A test changes the
 * configuration or the input, calls start() where a fresh run must begin, and then sends frames
 * whose results depend on the touches of the frames before.
 */
#include <utility>

#include "ZNR50H/tracking/report_interval.h"
#include "tests/touch/processor/rig.h"

namespace vexa::touch {
namespace {

using Mapping = ProcessorTest;

// Both dots lie in row 15, and their counts put the column centroid at (0.5 * 384 + 1.5 * 128) /
// 512 = 0.75, so the plain position is 75, 1550. Mirroring subtracts from the last position, as in
// 1999 - 75 = 1924.
TEST_F(Mapping, FollowsTheGeometry) {
  const struct {
    const char* name;
    void (*change)(ProcessorConfig&);
    Position expected;
  } cases[] = {
      {"plain", [](ProcessorConfig&) {}, {75, 1550}},
      {"mirror x", [](ProcessorConfig& c) { c.panel.mirror_x = true; }, {1924, 1550}},
      {"mirror y", [](ProcessorConfig& c) { c.panel.mirror_y = true; }, {75, 49}},
      {"exchange", [](ProcessorConfig& c) { c.panel.exchange_axes = true; }, {1550, 75}},
      {"line tables",
       [](ProcessorConfig& c) {
         c.panel.use_line_tables = true;
         c.panel.column_positions_um = {1000, 9000};
         c.panel.row_positions_um[15] = 70000;
       },
       {60, 1400}},
      // 25 and 50 units deep in zones of 100.
      {"edge curves",
       [](ProcessorConfig& c) {
         // x moves outwards by 0.04 * 25 * 25 + 1 * 25 = 50 units, from 75 to 25, and y by 0.5 *
         // 50 = 25, from 1550 to 1575.
         c.mapper = {.finger_width_um = 10000, .x_low = {0.04f, 1}, .y_high = {0, 0.5f}};
       },
       {25, 1575}},
      {"edge curves, exchanged",
       [](ProcessorConfig& c) {
         c.panel.exchange_axes = true;
         c.mapper = {.finger_width_um = 10000, .x_high = {0, 0.5f}, .y_low = {0.04f, 1}};
       },
       {1575, 25}},
      {"offsets, clamped only within the margin",
       [](ProcessorConfig& c) {
         // A unit is 50 um. x becomes -10, which is 500 um past the edge and so is clamped to 0; y
         // becomes 1610, which is 11 units past 1599 and beyond its margin, and stays.
         c.report = {.apply_offsets = true, .x_offset = -85, .y_offset = 60};
         c.mapper = {.clamp_output = true, .y_high_margin_um = 500, .x_low_margin_um = 500};
       },
       {0, 1610}},
  };
  const auto plain = std::make_unique<ProcessorConfig>(config);
  for (const auto& one : cases) {
    config = *plain;
    one.change(config);
    ASSERT_TRUE(start());
    lasting = {};
    EXPECT_EQ(frame({{15, 0, 384}, {15, 1, 128}}), (Reports{{0, one.expected.x, one.expected.y}}))
        << one.name;
  }
}

TEST_F(Mapping, PullsAWeakPeakAwayFromItsOwnCentreOnAMirroredPanel) {
  config.detection.weak_peak_search = true;
  config.detection.weak_peak_threshold = 100;
  config.mapper.weak_peak_pull = 1;
  config.panel.mirror_x = true;
  // The centroid of these five nodes lies 30.5 units before their centre. A pull of 1 moves it by
  // the same distance again, to 389, and the mirroring comes after that.
  std::vector<Dot> stylus = block(3, 2, 1, 5, 100);
  stylus[0].counts = 190;
  EXPECT_EQ(frame(stylus), (Reports{{0, 1999 - 389, 350}}));  // centroid 419.5, centre 450
}

TEST(ReportInterval, FollowsTheRateAndStandsForTheEarlyFramesOfAFreshChip) {
  // The intervals are close to 16000 / rate, but 266.7 becomes 267 for a rate of 60 while 66.7
  // becomes 66 for 240, so no single rounding rule gives both.
  const struct {
    uint32_t rate;
    int32_t interval;
  } rates[] = {{0, 133}, {120, 133}, {30, 533}, {50, 320}, {60, 267}, {100, 160}, {240, 66}};
  for (const auto& one : rates) {
    EXPECT_EQ(report_interval_for_rate(one.rate), one.interval) << one.rate;
  }

  const auto first_two = [](uint32_t frame_number) {
    ReportInterval state;
    const int32_t first = update_report_interval(state, frame_number, 50);
    return std::pair{first, update_report_interval(state, frame_number + 1, 50)};
  };
  EXPECT_EQ(first_two(3), std::pair(3 * 320, 320));
  EXPECT_EQ(first_two(5), std::pair(5 * 320, 320));
  EXPECT_EQ(first_two(6), std::pair(320, 320));
  EXPECT_EQ(first_two(0), std::pair(0, 320));
}

using Tracking = ProcessorTest;

TEST_F(Tracking, ConfirmsByAgeOrAtOnceIfBeyondDoubt) {
  confirm_in(3);
  config.tracker.quick_confirm_mass = 800;
  const std::vector<Dot> dots{{2, 2, 1000}, {8, 8, 870}};  // the second is below 7/8 of the first
  // Both dots exceed the mass of 800, but 870 is also compared with 7/8 of the stronger one, which
  // is 875, and so has to wait for the third frame.
  EXPECT_EQ(frame(dots), (Reports{{0, 250, 250}}));
  EXPECT_EQ(frame(dots).size(), 1u);
  EXPECT_EQ(frame(dots).size(), 2u);

  config.tracker.noisy_confirm_time_us = 10000;
  input.noise_level = 2;
  ASSERT_TRUE(start());
  EXPECT_EQ(frame(dots).size(), 0u);
  EXPECT_TRUE(output.slots[0].touch_present);
  EXPECT_EQ(frame(dots).size(), 2u);
}

TEST_F(Tracking, ALostTouchGetsItsIdBackOnlyWithinTheHoldTime) {
  const Dot first{2, 2};
  const Dot second{8, 8};
  const Dot third{14, 17};
  frames(5, {first, second});
  EXPECT_EQ(frames(2, {second}), (Reports{{1, 850, 850}, {0, 250, 250}}));  // coasting
  EXPECT_EQ(frame({second}), (Reports{{1, 850, 850}}));
  // Id 0 is still held for the lost touch, so the new touch gets 2, and the dot at 3, 3 is near
  // enough to take 0 back.
  EXPECT_EQ(frame({second, third})[1].id, 2);
  EXPECT_EQ(frame({{3, 3}, second, third})[0], (Reported{0, 350, 350}));

  // These nine frames outlast the hold time, which frees id 0 for a touch far from the old place.
  frames(9, {second, third});
  EXPECT_EQ(frame({{1, 17}, second, third})[0], (Reported{0, 1750, 150}));
}

TEST_F(Tracking, ALoneTouchCoastsForOneFrameEvenAtAScanRateOfZero) {
  input.scan_rate = 0;
  frames(3, {{5, 5}});
  EXPECT_EQ(frame().size(), 1u);
  EXPECT_EQ(frame().size(), 0u);
}

TEST_F(Tracking, TheGateWidensWithSpeedAndWithElapsedFrames) {
  const auto id_after = [&](const std::vector<int>& path) {
    start();
    frames(5, {{5, 0}});
    for (const int column : path) frame({{5, column}});
    return entry().id;
  };
  EXPECT_EQ(id_after({3}), 0);
  EXPECT_EQ(id_after({4}), 1);
  EXPECT_EQ(id_after({3, 12}), 0);  // expected at 6, give or take 3.5 and its speed of 3
  EXPECT_EQ(id_after({3, 13}), 1);
  input.elapsed_frames = 2;
  EXPECT_EQ(id_after({7}), 0);
}

TEST_F(Tracking, AnOlderHypothesisBypassesABadFrame) {
  const auto left_id_after_glitch = [&](int hypotheses) {
    config.tracker.hypothesis_count = hypotheses;
    start();
    // The shift by one column lasts a single frame. With one hypothesis the left touch loses id 0
    // when the dots return; a second one still knows the tracks from before the shift.
    frames(6, {{5, 5}, {5, 8}});
    frame({{5, 6}, {5, 9}});
    return frame({{5, 5}, {5, 8}})[0].id;
  };
  EXPECT_NE(left_id_after_glitch(1), 0);
  EXPECT_EQ(left_id_after_glitch(2), 0);
  EXPECT_EQ(left_id_after_glitch(100), 0);
}

TEST_F(Tracking, AfterAJumpTouchesAreMatchedByStrengthToo) {
  config.tracker.jump_cost_limit = 1000000;
  const auto strong_id_after_swap = [&](int32_t jump_distance_squared) {
    config.tracker.jump_distance_squared = jump_distance_squared;
    start();
    lasting = {};
    // The third touch then moves two columns, or 10 mm, in a frame, which is a jump for a limit of
    // 100 but not for 1000. After a jump id 0 follows the 8000 counts to column 7; otherwise the
    // nearest place decides.
    frames(5, {{3, 5, 8000}, {3, 7, 5000}, {12, 2, 8000}});
    frame({{3, 5, 8000}, {3, 7, 5000}, {12, 4, 8000}});
    return frame({{3, 5, 5000}, {3, 7, 8000}, {12, 6, 8000}})[1].id;
  };
  EXPECT_EQ(strong_id_after_swap(1000), 1);
  EXPECT_EQ(strong_id_after_swap(100), 0);
}

TEST_F(Tracking, TouchesBeyondTheMaximumWaitForAPlace) {
  config.tracker.max_touches = 1;
  EXPECT_EQ(frames(5, {{2, 2}, {8, 8}}), (Reports{{0, 250, 250}}));
  EXPECT_EQ(frames(3, {{8, 8}}), (Reports{{1, 850, 850}}));
}

TEST_F(Tracking, WhenIdsRunShortTheTouchLostLongestGivesItsUp) {
  config.tracker.hold_time_us = 10000000;
  config.tracker.gate_distance_um = 1000;
  for (int tap = 0; tap < 19; ++tap) {
    // Taps lie two columns or rows apart, far outside the gate of 1000 um, so none revives an
    // older id. Tap 7, for example, is at row 2, column 4.
    ASSERT_EQ(frames(2, {{tap / 5 * 2, tap % 5 * 2}})[0].id, tap);
    frames(2);
  }
  EXPECT_EQ(frame({{15, 19}})[0].id, 0);
}

TEST_F(Tracking, ALargeTouchNeedsTheHigherPeakOfTheSizeTable) {
  config.tracker.use_size_table = true;
  // The peak must exceed the limit of the row for the touch's size: 2 by 2 nodes at 600 fail
  // although the row for size 2 asks for 300. The rows with a peak of 0 admit nothing, or the
  // single node of 5000 would pass.
  config.tracker.size_table = {{{9, 900}, {4, 600}, {2, 300}, {5, 0}, {1, 0}}};
  const struct {
    int side;
    int counts;
    size_t touches;
  } cases[] = {{3, 900, 0}, {3, 901, 1}, {2, 600, 0}, {2, 601, 1}, {1, 5000, 0}};
  for (const auto& one : cases) {
    ASSERT_TRUE(start());
    EXPECT_EQ(frames(2, block(4, 4, one.side, one.side, one.counts)).size(), one.touches)
        << one.counts;
  }
}

TEST_F(Tracking, AFreshBaselineForcesNewTouchesToStartTentative) {
  config.tracker.tentative_start_mode = 2;
  input.frames_since_baseline = 2;
  EXPECT_EQ(frame({{5, 5}}).size(), 0u);
  EXPECT_EQ(frame({{5, 5}}).size(), 1u);
}

}  // namespace
}  // namespace vexa::touch
