// The whole pipeline, from hand-made frames to its reports. Built once for each engine.
#include "Tessell2/pipeline/pipeline.h"

#include <gmock/gmock.h>

#include <numeric>
#include <random>
#include <utility>

#include "Tessell2/pipeline/reports.h"
#include "Tessell2/runtime/callbacks.h"
#include "common/fixed_point.h"
#include "tests/engine/pipeline/picture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// The engine is fixed when the test is built, so each build checks its own branch of the
// expectations below.
constexpr bool tessell = variant::engine_type == 1;
constexpr bool tessell2 = variant::engine_type == 2;
constexpr bool tessell4 = variant::engine_type == 4;

constexpr int rows = 30;
constexpr int cols = 20;

using Report = std::vector<uint16_t>;
// The callback is a plain function with no context to carry a fixture, so reports gather here. It
// outlives each test, which is why the fixture clears it.
std::vector<Report> reports;

int VEXA_CALL keep_report(int, const uint8_t* bytes, int length) {
  // The first two bytes are left out and the rest is read as 16-bit words: 20 bytes make a report
  // of 9.
  reports.emplace_back(length / 2 - 1);
  WireReader({bytes, static_cast<size_t>(length)}).skip(2).array(std::span(reports.back()));
  return 0;
}

Picture blank() { return {rows, cols}; }
Picture dot(int row, int col, int16_t counts) { return blank().draw(row, col, {{counts}}); }

// Four words come before the pixels in a debug report. One with fewer words must not be passed in.
Pixels pixels_of(const Report& report) { return {report.begin() + 4, report.end()}; }

// Positions are reported as they are, with 64 at the first pixel. The decode only negates.
class WholePipeline : public testing::Test {
 protected:
  WholePipeline() {
    store_callbacks({.report_cb = keep_report});
    reports.clear();
    // INT16_MIN is -1 as a fraction of 32768. With it on the diagonal, decoding a row negates it
    // and mixes in no other, and raw() negates the pixels beforehand to make up for that.
    for (int row = 0; row < rows; ++row) layout.decode_matrix[row][row] = INT16_MIN;
    std::iota(layout.row_index_map.begin(), layout.row_index_map.end(), uint8_t{0});
    std::iota(layout.col_index_map.begin(), layout.col_index_map.end(), uint8_t{0});
    layout.pixel_gain_table.fill(unity_gain);
    layout.region_gains[0].gain = unity_gain;

    // This replaces the whole configuration through the reference into settings. Whatever is not
    // named here falls back to its default, so a test sets its own values afterwards and before
    // start().
    config = {.TouchRptMode = 2,
              .MaxFinger = 10,
              .BaselineControl = 0x8008,
              .TrackThreshold = 1,
              .DSPThread_NegTouch = -150,
              .BaselineThreshold_Positive = 40,
              .BaselineThreshold_Negative = -40,
              .Threshold_Noise_Max = 300,
              .Threshold_Max = 1500,
              .DebounceThreshold = 1000,
              .Debounceframes2ignore = 3,
              .Debounceframes2ignore_Clean = 1,
              .comp_x_finger = {64},
              .comp_y_finger = {64}};
  }

  void start(const Picture& baseline = blank()) {
    // The ranges are one less than the span of the grid, 3839 and 2559, so a report unit equals a
    // position unit and expectations can be written as row x 128 + 64.
    apply_pipeline_settings(pipeline, rows * pitch - 1, cols * pitch - 1);
    capture_baseline(pipeline, raw(baseline, 0));
    // The baseline is fed once as a frame of its own, and its reports are dropped, so a test
    // begins with an empty list.
    feed(baseline);
  }

  std::vector<Report> feed(const Picture& picture, int16_t reference = 0) {
    process_frame(pipeline, raw(picture, reference));
    // One frame can give none, one or, in a replay, several reports. Taking them all out keeps
    // them from showing up in the next frame's result.
    return std::exchange(reports, {});
  }

  // The frame as it is at a debug stage.
  Pixels seen_at(uint16_t stage, const Picture& picture) {
    // Both controls stay as set here. A test that wants touch reports afterwards has to put
    // report_mode back to 2.
    pipeline.controls.report_mode = 1;
    pipeline.controls.debug_stage = stage;
    return pixels_of(feed(picture).at(0));
  }

  static Pixels raw(const Picture& picture, int16_t reference) {
    Pixels samples;
    for (const int16_t pixel : picture.pixels) samples.push_back(wrap16(-pixel));
    // The reference samples follow the pixels as one more row, one for each column, so a frame has
    // 31 x 20 samples.
    samples.insert(samples.end(), cols, reference);
    return samples;
  }

  Settings settings;
  TouchConfig& config = settings.touch_config;
  FrameLayout layout{.rows = rows, .cols = cols};
  int restarts = 0;
  // The pipeline is declared last because its initialiser uses the members above, which are then
  // already built.
  Pipeline pipeline{settings, layout, [this] { ++restarts; }};
};

TEST_F(WholePipeline, ATouchIsReportedAsItLandsMovesAndLifts) {
  config.Threshold_Movement0 = 1;
  config.Threshold_Movement1 = 64;
  config.MaxFinger = 1;
  start();
  const Picture two = dot(10, 5, 700).draw(20, 15, {{700}});
  feed(two);
  feed(two);
  // Too weak for two touches, they settle with the third frame.
  EXPECT_THAT(feed(two), ElementsAre(Report{0x0801, 7, 0xA001, 0, 0, 0xDE20, 1344, 704, 700}));
  EXPECT_THAT(feed(two), IsEmpty());
  // Row 11 is 128 further down, but smoothing lets the position go just 24, from 1344 to 1368. The
  // fifth word goes from 0 to 2, so the silent frame between was counted as well.
  EXPECT_THAT(feed(dot(11, 5, 700)),
              ElementsAre(Report{0x0801, 7, 0xA001, 0, 2, 0xDE20, 1368, 704, 700}));
  EXPECT_THAT(feed(blank()), ElementsAre(Report{0x0801, 3, 0xA000, 0, 3}));
  EXPECT_THAT(feed(blank()), IsEmpty());
}

TEST_F(WholePipeline, AnEpisodeThatReportedNothingStillEndsInALift) {
  start();
  EXPECT_THAT(feed(dot(10, 5, 700).draw(20, 15, {{700}})), IsEmpty());
  // Both touches are weaker than the debounce threshold and have not settled after one frame. The
  // lift below therefore hangs on the episode and not on an earlier report.
  EXPECT_EQ(pipeline.episode.touch_episode, 2) << "it has begun all the same";
  EXPECT_THAT(feed(blank()), ElementsAre(Report{0x0801, 3, 0xA000, 0, 0}));
  EXPECT_THAT(feed(blank()), IsEmpty());
}

TEST_F(WholePipeline, AReplayShowsTheFramesInWhichTheTouchMovedOrAllIfItGatheredSpeed) {
  config.Threshold_Movement0 = 100;
  config.Debounceframes2ignore_Clean = 3;
  start();
  const auto replayed = [&](const std::vector<int>& way) {
    std::vector<Report> last;
    // Each frame overwrites the reports of the one before, so a way has to end with the frame in
    // which the touch settles and its replay goes out.
    for (const int row : way) last = feed(dot(row, 5, 400));
    std::vector<int> ys;
    for (const Report& report : last) ys.push_back(report.at(6));
    // The blank frame lifts the touch, so the next way starts with an empty history.
    feed(blank());
    return ys;
  };
  // The steady way gathers speed and is shown whole, its smoothed steps growing from 24 to 58 to
  // 94. The second jumps and then turns back, so the frames that add no movement are left out.
  EXPECT_THAT(replayed({10, 10, 11, 12, 13}), ElementsAre(1344, 1344, 1368, 1426, 1520, 1520));
  EXPECT_THAT(replayed({10, 12, 11, 11, 11}), ElementsAre(1344, 1424));
}

// The report step, with touches that have just settled. Each has a history whose frame i lies at
// row 1000 x (i + 1), and lies at row 500 now. Its id tells its column.
class ReplayedTouches : public WholePipeline {
 protected:
  ReplayedTouches() { start(); }

  // The id is also the index of the track. The row now, 500, is none of the multiples of 1000 in
  // the history, so a report tells by its row which of the two it shows.
  Track& settle(uint8_t id, const std::vector<uint16_t>& movements, uint16_t movement_now) {
    const auto at = [id](int row, uint16_t movement) {
      return Touch{.id = id,
                   .position = {wrap16(row), wrap16(id * 64)},
                   .energy = 700,
                   .movement = movement};
    };
    Track& track = pipeline.debouncer.tracks[id];
    track.track_class = ObjectClass::finger;
    track.record.state = TrackState::settled;
    for (size_t i = 0; i < movements.size(); ++i) {
      track.record.history.push({at(1000 * static_cast<int>(i + 1), movements[i])});
    }
    settled.push(at(500, movement_now));
    return track;
  }

  // For each report, the id and the row of each touch.
  std::vector<std::vector<std::pair<int, int>>> replay() {
    report_touches(pipeline, settled, false);
    std::vector<std::vector<std::pair<int, int>>> shown;
    for (const Report& report : std::exchange(reports, {})) {
      auto& touches = shown.emplace_back();
      // Touches start at the sixth word and take four words each, the id in the low four bits of
      // the first and the row in the second. A report of 9 words gives one touch, and a lift of 5
      // words an empty list.
      for (size_t entry = 5; entry + 3 < report.size(); entry += 4) {
        touches.emplace_back(report[entry] & 0xF, report[entry + 1]);
      }
    }
    return shown;
  }

  SettledList settled;
};

// The threshold is the setting times 32, whatever it was when the settings were applied. The first
// report goes out in any case; without news it shows the touch where it is now.
TEST_F(ReplayedTouches, AFrameCountsIfTheTouchMovedByTheThresholdInAnyRange) {
  using Shown = std::vector<std::vector<std::pair<int, int>>>;
  const Shown frames_0_and_1{{{0, 1000}}, {{0, 2000}}};
  const Shown frame_0{{{0, 1000}}};
  const Shown none{{{0, 500}}};
  const struct {
    uint16_t applied;
    uint16_t threshold;
    Shown shown;
  } cases[] = {
      {1, 1, frames_0_and_1},  // 32: 100 and 50 count, 10 does not
      {3, 3, frame_0},         // 96
      {16384, 16384, none},    // 524288, beyond any movement
      {65535, 65535, none},
      {1, 16384, none},  // changed since the settings were applied
      {16384, 1, frames_0_and_1},
  };
  for (const auto& [applied, threshold, shown] : cases) {
    config.Threshold_Movement0 = applied;
    apply_pipeline_settings(pipeline, rows * pitch - 1, cols * pitch - 1);
    config.Threshold_Movement0 = threshold;
    settled.clear();
    // settle() adds to the history, so without new tracks each case would replay the frames of the
    // earlier ones too.
    pipeline.debouncer.tracks = {};
    settle(0, {100, 50, 10}, 10);
    EXPECT_EQ(replay(), shown) << applied << " " << threshold;
  }
}

// A touch whose class the vote has just changed stays in every step of its replay, since it is only
// now landing. One that landed before leaves the report, as if it lifted.
TEST_F(ReplayedTouches, ATouchThatChangedItsClassOnlyAsItLandsIsReplayedWhole) {
  config.Threshold_Movement0 = 1;
  settle(0, {100}, 100).class_changed = true;
  settle(1, {100, 100, 100}, 100);
  Track& landed_before = settle(2, {}, 100);
  landed_before.record.state = TrackState::replayed;
  landed_before.class_changed = true;
  using Shown = std::vector<std::pair<int, int>>;
  // The longest history, three frames, sets the number of steps, and the last step shows where the
  // touches are now. Touch 0 has a single frame stored, so from the second step on it stands at
  // row 500.
  EXPECT_THAT(replay(), ElementsAre(Shown{{0, 1000}, {1, 1000}}, Shown{{0, 500}, {1, 2000}},
                                    Shown{{0, 500}, {1, 3000}}, Shown{{0, 500}, {1, 500}}));
}

TEST_F(WholePipeline, RightAfterAFrequencyScanATrackHoldsItsIdOverAnyDistance) {
  start();
  resume_after_frequency_scan(pipeline);
  const Picture here = dot(5, 5, 3000);
  const Picture there = dot(25, 15, 3000);
  std::vector<int> ids;
  for (const Picture& picture : {here, here, there, there, here}) {
    feed(picture);
    ASSERT_THAT(pipeline.debouncer.settled, SizeIs(1));
    ids.push_back(pipeline.debouncer.settled[0].id);
  }
  // The jump in the third frame keeps id 0, but the same distance back in the fifth starts id 1.
  // The allowance after a scan has ended by then.
  EXPECT_THAT(ids, ElementsAre(0, 0, 0, 0, 1));
}

TEST_F(WholePipeline, TheBaselineFollowsDriftOnlyWhileNothingElseExplainsTheFrame) {
  start();
  // The calls below depend on their order, as each one feeds a frame and leaves its mark on the
  // next. The baseline is copied first because the feed changes it in place.
  const auto follows = [&](const Picture& picture, int16_t reference = 0) {
    const Frame before = pipeline.baseline.baseline_frame;
    feed(picture, reference);
    return pipeline.baseline.baseline_frame != before;
  };
  // 66 is the first value that counts as a touch here, and 65 the last that passes for drift.
  EXPECT_FALSE(follows(dot(5, 5, 66)));
  EXPECT_FALSE(follows(dot(5, 5, 65))) << "right after a touch";
  // Both pixels are just past the thresholds of 40 and -40. A swing in one direction alone, as in
  // the next line, is followed.
  EXPECT_FALSE(follows(blank().draw(5, 5, {{41, -41}})));
  EXPECT_TRUE(follows(dot(5, 5, 65)));
  EXPECT_FALSE(follows(dot(5, 5, 65), 32)) << "the common mode jumps";
  pipeline.controls.baseline_mode = BaselineMode::fixed;
  EXPECT_FALSE(follows(dot(5, 5, 65)));
}

TEST_F(WholePipeline, ATouchCaughtInTheBaselineIsFoundWhenItLifts) {
  start(dot(10, 5, 1000));
  // In this mode the negative touch is not looked for, so the same picture passes without a
  // restart.
  pipeline.controls.baseline_mode = BaselineMode::tracked;
  EXPECT_THAT(feed(dot(10, 5, 0).draw(0, 0, {{50}})), IsEmpty());
  pipeline.controls.baseline_mode = BaselineMode::tracked_and_checked;
  const Picture lifted = dot(0, 0, 50);  // swings both ways, so it is not taken for drift
  EXPECT_EQ(seen_at(1, lifted)[10 * cols + 5], -1000);
  EXPECT_EQ(restarts, 0) << "a report at this stage hides the negative touch";
  pipeline.controls.report_mode = 2;
  // Each set bit is a disturbed frame. Five of them hold the restart back, while the four of 0x0F
  // let it happen.
  pipeline.noise.cm_history = 0x1F;  // five of the last sixteen frames were disturbed
  EXPECT_THAT(feed(lifted), IsEmpty());
  pipeline.noise.cm_history = 0x0F;
  EXPECT_THAT(feed(lifted), ElementsAre(Report{0x0134, 1, 6}));
  EXPECT_EQ(restarts, 1);
}

TEST_F(WholePipeline, CommonModeNoiseThinsOutTheReportsUntilItIsForgotten) {
  start();
  const auto reports_in = [&](int frames) {
    std::vector<Report> all;
    for (int frame = 0; frame < frames; ++frame) {
      // The reference swings by 280 from frame to frame. Both runs have an even number of frames,
      // so the swing goes on unbroken from the first into the second.
      for (Report& report : feed(dot(10, 5, 3000), frame % 2 ? 140 : -140)) all.push_back(report);
    }
    return all;
  };
  reports_in(60);
  const std::vector<Report> noisy = reports_in(12);
  // Twelve frames give four reports, one in three.
  ASSERT_THAT(noisy, SizeIs(4));
  EXPECT_EQ(noisy[0][2], 0xA031);
  EXPECT_TRUE(noise_persists(pipeline));
  EXPECT_TRUE(should_put_off_frequency_change(pipeline));
  forget_noise(pipeline);
  EXPECT_FALSE(noise_persists(pipeline));
}

TEST_F(WholePipeline, ALargeHandIsNotTakenForLightNoise) {
  start();
  for (const int pixels : {45, 46}) {
    Picture hand = blank();
    std::fill_n(hand.pixels.begin(), pixels, 2000);
    // The smoothed noise is set by hand before each frame, so the two runs differ in the size of
    // the hand and not in what the first left behind.
    pipeline.noise.noise_smooth = 30;
    feed(hand);
    EXPECT_EQ(pipeline.noise.noise_level, pixels == 45);
  }
}

TEST_F(WholePipeline, EachDebugStageShowsItsOwnFrame) {
  config.water_rejection = 1;
  config.GainConfig = 2;
  start();
  const Picture picture = blank().draw(5, 6, {{30, 1000, 200, 600, -70, 0, 0}});
  // Stages 2 to 7 in turn. The 30 is gone from stage 4 and the negative pixels from stage 5. At
  // stage 6 the valley of 200 has drained, which parts 1000 from 600, so they carry the labels 1
  // and 2 at stage 7.
  const std::vector<Pixels> expected{
      {30, 1000, 200, 600, -70, 0, 0},  {30, 1000, 200, 600, -70, 0, -50},
      {0, 1000, 200, 600, -70, 0, -50}, {0, 1000, 200, 600, 0, 0, 0},
      {0, 1000, 0, 600, 0, 0, 0},       {0, 1, 0, 2, 0, 0, 0}};
  for (uint16_t stage = 2; stage < 8; ++stage) {
    EXPECT_EQ(seen_at(stage, picture), blank().draw(5, 6, {expected[stage - 2]}).pixels) << stage;
  }
  // The debug stage is still 7 from the loop, yet in this mode the report holds the decoded pixels
  // and no labels.
  pipeline.controls.baseline_mode = BaselineMode::chip;
  const std::vector<Report> decoded = feed(picture);
  ASSERT_THAT(decoded, SizeIs(1));
  EXPECT_THAT(Report(&decoded[0][0], &decoded[0][3]), ElementsAre(0x0800, rows * cols + 2, 0));
  EXPECT_EQ(pixels_of(decoded[0]), picture.pixels);
}

TEST_F(WholePipeline, LabelsAndTouchesRunOut) {
  start();
  Picture islands = blank();
  // Ten islands to a row with a gap of one pixel on each side, so no two of them can merge. 45 are
  // more than any engine has labels for.
  for (int i = 0; i < 45; ++i) islands.draw(i / 10 * 2, i % 10 * 2, {{700}});
  EXPECT_EQ(maximum(seen_at(7, islands)), tessell4 ? 40 : 24);
  EXPECT_EQ(pipeline.snap_list.size(), 10);
  EXPECT_EQ(label_blobs(pipeline.blob_tables, islands.grid()), tessell4 ? 39 : 23);
}

TEST_F(WholePipeline, EachEngineHasItsOwnWayWithSpikes) {
  config.esd_pixel_thd = 4000;
  start();
  const Pixels seen = seen_at(5, blank().draw(0, 0, {{4000, 0, 5000, 0, 5001}}));
  // A pixel right at the setting stays on each engine. Above it, Tessell2 clears the 5000, Tessell
  // keeps that and clears 5001, and Tessell4 leaves all three.
  EXPECT_THAT((std::array{seen[0], seen[2], seen[4]}),
              ElementsAre(4000, tessell2 ? 0 : 5000, tessell4 ? 5001 : 0));
}

TEST_F(WholePipeline, OnlyTessellNormalisesBeforeItSubtractsTheBaseline) {
  layout.pixel_gain_table.fill(2 * unity_gain);
  start(dot(0, 0, 100));
  // Tessell shows 2 x 300 - 2 x 100 = 400 here. The others have subtracted but not yet applied the
  // gain, 300 - 100 = 200, and reach 400 at stage 1.
  EXPECT_EQ(seen_at(0, dot(0, 0, 300))[0], tessell ? 400 : 200);
  EXPECT_EQ(seen_at(1, dot(0, 0, 300))[0], 400);
}

TEST_F(WholePipeline, MomentsKeepTheirRoundingButDoNotWrap) {
  start();
  // The row moment is 27 x 3000 = 81'000, past 16 bits, and must still lead back to row 27.
  EXPECT_EQ(feed(dot(27, 5, 3000)).at(0).at(6), 27 * pitch + 64);
  feed(blank());
  // At the usual threshold a dot of 101 would have to wait for more frames. With 0 it settles at
  // once, so at(0) finds a report.
  config.DebounceThreshold = 0;
  EXPECT_EQ(feed(dot(27, 5, 101)).at(0).at(6), 27 * pitch + (tessell2 ? 64 : 62));
}

TEST(ScanNoise, OnlyTessellCountsTheMean) {
  std::array<int16_t, 16> row_sums;
  row_sums.fill(4);
  // The sum is divided by 15, not 16. Sixteen equal values of 4 have no variance, but their
  // squares make 256 / 15 = 17 where the mean is not taken off.
  EXPECT_EQ(noise_variance_16(row_sums), tessell ? 17u : 0u);
  row_sums[0] = -92;
  // The mean is now -2, so the variance is (90 x 90 + 15 x 6 x 6) / 15 = 576. Without taking off
  // the mean it is 8704 / 15 = 580.
  EXPECT_EQ(noise_variance_16(row_sums), tessell ? 580u : 576u);
}

// Mostly for the sanitizers.
TEST_F(WholePipeline, AnyFrameUnderAnySettingsGivesWellFormedReports) {
  // A fixed seed gives the same frames in each run, so a failure can be repeated.
  std::mt19937 random(1);
  const auto below = [&](uint32_t limit) { return static_cast<int>(random() % limit); };
  int touch_reports = 0;
  for (int round = 0; round < 60; ++round) {
    const auto scramble = [&] {
      for (std::byte& byte : std::as_writable_bytes(std::span(&config, 1))) {
        // About half of the bytes become zero, so that many settings are off or small and not all
        // of them are extreme.
        byte = static_cast<std::byte>(below(2) ? 0 : random());
      }
    };
    scramble();
    config.TouchRptMode = 2;
    apply_pipeline_settings(pipeline, low16(random()), low16(random()));
    // The settings change once more after they were applied, so the frames also run with values
    // that do not fit what was derived from the earlier ones.
    scramble();
    for (int frame = 0; frame < 12; ++frame) {
      Picture picture = blank();
      for (int count = 1 << below(11); count > 0; --count) {
        // The shift varies the strength from round to round, from the full 16 bits down to a 32nd
        // of them.
        picture.pixels[below(rows * cols)] = wrap16(wrap16(random()) >> round % 6);
      }
      for (const Report& report : feed(picture, round < 50 ? 0 : wrap16(random()))) {
        // The second word tells how many words follow it.
        EXPECT_EQ(report.size(), report[1] + 2u);
        touch_reports += report.size() > 5;
      }
    }
  }
  EXPECT_GT(touch_reports, 15);  // fewer replays show their frames under a high threshold
}

}  // namespace
}  // namespace vexa::engine
