// The arithmetic of the conditioning stages, on worked values.
#include <gmock/gmock.h>

#include <memory>

#include "ZNR50H/conditioning/common_mode.h"
#include "ZNR50H/conditioning/line_noise.h"
#include "ZNR50H/conditioning/partition.h"
#include "ZNR50H/runtime/frame_chain.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Owns its nodes row by row, while image() hands out a view of them: the stages write through the
// view and the tests read the result from values. The Picture must outlive each Image taken from
// it.
struct Picture {
  Picture(int row_count, int column_count, std::vector<int16_t> nodes = {})
      : rows(row_count), columns(column_count), values(std::move(nodes)) {
    values.resize(rows * columns);
  }
  // '#' is 500, 'o' is 150, and anything else 0.
  Picture(std::initializer_list<std::string> lines)
      : rows(static_cast<int>(lines.size())), columns(static_cast<int>(lines.begin()->size())) {
    for (const std::string& line : lines) {
      for (const char node : line) values.push_back(node == '#' ? 500 : node == 'o' ? 150 : 0);
    }
  }

  Image image() { return {values, rows, columns}; }
  int16_t& at(int row, int column) { return image().at(row, column); }

  int rows;
  int columns;
  std::vector<int16_t> values;
};

std::vector<int> sizes(Partition partition) {
  std::vector<int> result;
  for (int i = 0; i < partition.count; ++i) result.push_back(partition.end(i) - partition.begin(i));
  return result;
}

TEST(Partition, BlocksAreNearlyEqualWithTheLargerLast) {
  EXPECT_THAT(sizes(partition_rows(32)), ElementsAre(10, 11, 11));
  EXPECT_THAT(sizes(partition_rows(13)), ElementsAre());
  EXPECT_THAT(sizes(partition_length(32)), ElementsAre(8, 8, 8, 8));
  EXPECT_THAT(sizes(partition_length(13)), ElementsAre(6, 7));
  EXPECT_THAT(sizes(partition_columns(10)), ElementsAre(5, 5));
  EXPECT_THAT(sizes(partition_columns(7)), ElementsAre(3, 4));
  EXPECT_THAT(sizes(partition_columns(64)), ElementsAreArray({5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6}));
}

TEST(CommonMode, EachLineLosesTheLowerMedianOfItsWindow) {
  const auto filtered = [](Picture picture, uint8_t mode, uint8_t split = 0, bool high = false) {
    std::vector<int16_t> scratch(64);
    common_mode_filter(picture.image(), {mode, split, {20, 100}, {20, 100}}, high, scratch);
    return picture.values;
  };
  const std::vector<int16_t> line = {-20, 60, 10, 99, 70, 100};
  // Without high the window reaches to 100, and the lower median inside it is 60, which every node
  // loses. With high it reaches to 20; the -20 on the bound is already outside, so 10 is
  // subtracted.
  EXPECT_THAT(filtered({1, 6, line}, 1), ElementsAre(-80, 0, -50, 39, 10, 40));
  EXPECT_THAT(filtered({1, 6, line}, 1, 0, true), ElementsAre(-30, 50, 0, 89, 60, 90));
  // Split 3 filters the first three rows and the last three apart. The first part loses 10; in the
  // second, 100 is on the bound and drops out, so the lower median of 70 and 99 is 70. Split 9
  // lies beyond the six rows and leaves one part.
  EXPECT_THAT(filtered({6, 1, line}, 2, 3), ElementsAre(-30, 50, 0, 29, 0, 30));
  EXPECT_THAT(filtered({6, 1, line}, 2, 9), ElementsAre(-80, 0, -50, 39, 10, 40));
  // Mode 0 filters both ways. Taken rows first, {1, 5} and {20, 30} become {0, 4} and {0, 10};
  // then the second column loses 4 and ends as {0, 6}. Mode 3 changes nothing.
  EXPECT_THAT(filtered({2, 2, {1, 5, 20, 30}}, 0), ElementsAre(0, 0, 0, 6));
  EXPECT_EQ(filtered({1, 6, line}, 3), line);

  const std::vector<int16_t> fives(53, 5);
  EXPECT_EQ(filtered({1, 40, fives}, 1)[0], 0);
  EXPECT_EQ(filtered({1, 41, fives}, 1)[0], 5);
  EXPECT_EQ(filtered({52, 1, fives}, 2)[0], 0);
  EXPECT_EQ(filtered({53, 1, fives}, 2)[0], 5);
}

TEST(NoiseMetric, EachPatternScoresItsOwnNodes) {
  const auto config = std::make_unique<NormalizationConfig>();
  Normalization normalization = create_normalization(*config, 0);
  // One raised node gives up to four differences of its height, two of each sign.
  const auto metrics = [&](int row, int column, int height, int rows = 16, int columns = 16) {
    Picture source(rows, columns), scratch = source, metric = source;
    source.at(row, column) = static_cast<int16_t>(height);
    std::vector<int> results;
    for (int pattern = 0; pattern < sensor_pattern_count; ++pattern) {
      const MetricConfig limits = {10, -10};
      const MetricJob job = {source.image(), scratch.image(), metric.image(), limits,
                             normalization};
      results.push_back(pattern_hooks(pattern).noise_metric(job).value);
    }
    return results;
  };
  // The scores fit an eighth of the height, cut to a whole number, for each counted difference. 87
  // gives 10, which sits on the limits, and two of the four count: 20. 88 gives 11, past both
  // limits: 4 x 11 = 44. Pattern 0 scores less near the limits but agrees at 104, with 4 x 13 =
  // 52.
  EXPECT_THAT(metrics(5, 5, 87), ElementsAre(0, 20, 20, 20));
  EXPECT_THAT(metrics(5, 5, 88), ElementsAre(4, 44, 44, 44));
  EXPECT_THAT(metrics(5, 5, 104), ElementsAre(52, 52, 52, 52));
  EXPECT_THAT(metrics(1, 6, 800), ElementsAre(400, 100, 200, 200));
  EXPECT_THAT(metrics(9, 2, 800), ElementsAre(400, 400, 100, 400));
  EXPECT_THAT(metrics(14, 14, 800), ElementsAre(400, 100, 200, 100));
  EXPECT_THAT(metrics(0, 0, 800, 1, 1), ElementsAre(0, 0, 0, 0));

  config->use_offsets = true;
  config->sets[0].metric_offsets[5 * 16 + 5] = 800;
  select_normalization_set(normalization, 0);
  EXPECT_THAT(metrics(5, 5, 800), ElementsAre(300, 300, 300, 300));
  // No set is selected again after this change, so the normalization must read the offsets out of
  // config itself, and config has to outlive it. The score stops at 0x7FFF instead of wrapping.
  config->sets[0].metric_offsets.fill(8000);
  EXPECT_THAT(metrics(0, 0, 0), testing::Each(0x7FFF));
}

TEST(SensorPattern, Pattern1FillsItsNotchAndLowersNoisyOuterColumns) {
  const PatternHooks& hooks = pattern_hooks(1);
  Picture notch(3, 4, {0, 10, 99, 13, 0, -10, 99, -14, 0, 10, 99, 13});
  hooks.frame_hook(notch.image());
  // The filled nodes fit (left + right + 1) / 2 cut toward zero: (10 + 13 + 1) / 2 = 12 and (-10 -
  // 14 + 1) / 2 = -11. The third row keeps its 99.
  EXPECT_THAT(notch.values, ElementsAre(0, 10, 12, 13, 0, -10, -11, -14, 0, 10, 99, 13));

  Picture noisy(7, 2, std::vector<int16_t>(14, 50));
  noisy.at(3, 0) = 400;
  // Copied first, because the hook writes in place. In noisy, the 400 and the nodes directly above
  // and below it keep their values while the other 50s drop to 20; in quiet, a single 0 in the
  // other column prevents that.
  Picture quiet = noisy;
  hooks.profile_noise(noisy.image());
  EXPECT_THAT(noisy.values,
              ElementsAreArray({20, 20, 20, 20, 50, 20, 400, 20, 50, 20, 20, 20, 20, 20}));
  quiet.at(0, 1) = 0;
  hooks.profile_noise(quiet.image());
  EXPECT_EQ(quiet.at(0, 0), 50);
}

TEST(LineNoise, NeedsTwoOverlappingStripesAndLittleElse) {
  const auto striped = [](Picture picture) { return detect_line_noise(picture.image()); };
  const std::string left = "ooooooooooo.......";
  // Left covers columns 0 to 10 and the second stripe 6 to 16, an overlap of five. Shifted one
  // column further, the overlap is four and the pair no longer counts.
  EXPECT_TRUE(striped({left, "......ooooooooooo."}));
  EXPECT_FALSE(striped({left, ".......ooooooooooo"}));
  EXPECT_FALSE(striped({left, "oooooooooo.ooooooo"}));
  EXPECT_FALSE(striped({left, left, left, left, left}));
  EXPECT_TRUE(striped({9, 2, std::vector<int16_t>(18, 150)}));
  EXPECT_FALSE(striped({8, 2, std::vector<int16_t>(16, 150)}));
}

TEST(Labelling, CornersConnectOnlyInTheEightConnectedForm) {
  Picture picture = {"#.#..#",  //
                     "#.#.#.",  //
                     "###..#"};
  Labels labels(picture.rows, picture.columns);
  label_mask_4conn(labels, picture.image(), 0);
  EXPECT_THAT(labels.storage,
              ElementsAreArray({1, 0, 1, 0, 0, 2, 1, 0, 1, 0, 3, 0, 1, 1, 1, 0, 0, 4}));
  // The three nodes on the right touch by their corners and become one region of 3; the U has 2 +
  // 2 + 3 = 7. The same Labels is used again, so its counts must restart with each call.
  label_threshold_8conn(labels, picture.image(), 0);
  EXPECT_EQ(std::tie(labels.count, labels.nodes[1], labels.nodes[2]), std::make_tuple(2, 7, 3));
  // A gap is filled between two nodes of one label, along a row or a column: the last node of the
  // middle row has a 2 above and below it. Column 3 of that row lies between a 1 and a 2 and stays
  // 0.
  fill_label_gaps(labels);
  EXPECT_THAT(labels.storage,
              ElementsAreArray({1, 1, 1, 0, 0, 2, 1, 1, 1, 0, 2, 2, 1, 1, 1, 0, 0, 2}));
}

TEST(Labelling, RegionsBeyondTheFortiethStayUnlabelled) {
  Picture picture(1, 600);
  for (int column = 0; column < 600; column += 2) picture.at(0, column) = 1;
  Labels labels(1, 600);
  const auto unlabelled = [&] {
    return std::count(labels.storage.begin(), labels.storage.end(), 0);
  };
  label_threshold_8conn(labels, picture.image(), 0);
  EXPECT_EQ(std::make_tuple(labels.count, unlabelled()), std::make_tuple(40, 560));
  label_mask_4conn(labels, picture.image(), 0);
  EXPECT_EQ(std::make_tuple(labels.count, unlabelled()), std::make_tuple(40, 560));
}

TEST(LargeObject, AHollowOneCountsAndItsStateSurvivesTheFrameNumbersWrap) {
  // solid_nodes = 100 is out of reach for 64 nodes, so the hollow limits decide: one hole is too
  // few, two reach hollow_weak_nodes.
  const LargeObjectConfig config = {.fill_gaps = true,
                                    .level = 200,
                                    .solid_nodes = 100,
                                    .hollow_min_nodes = 60,
                                    .hollow_max_nodes = 70,
                                    .hollow_interior_nodes = 30,
                                    .hollow_weak_nodes = 2,
                                    .weak_level = 200,
                                    .suppress_frames = 3};
  LargeObject object(64);
  Labels labels(8, 8);
  const auto keeps = [&](uint16_t number, int holes) {
    Picture picture(8, 8, std::vector<int16_t>(64, 500));
    std::fill_n(&picture.at(3, 3), holes, 150);
    return detect_large_object(object, config, {picture.image(), number, false}, labels);
  };
  EXPECT_TRUE(keeps(65534, 1));
  EXPECT_FALSE(keeps(65535, 2));
  EXPECT_FALSE(object.history.in_all_slots(0));
  // Frame number 0 is skipped. Counted from 65535 modulo 65536, frame 1 is 2 later and still
  // suppressed, while frame 2 is 3 later and reaches suppress_frames.
  EXPECT_FALSE(keeps(1, 2));
  EXPECT_TRUE(object.history.in_all_slots(0));
  EXPECT_TRUE(keeps(2, 2));
  EXPECT_EQ(object.state, LargeObjectState::holding);
}

TEST(SelfChannels, SwitchWithHysteresisDebounceAndSuppression) {
  const SelfChannelConfig config = {.count = 2,
                                    .scale = 32,
                                    .on_level = 100,
                                    .off_level = 60,
                                    .noise_shift = 5,
                                    .level_ceiling = 140,
                                    .debounce_ms = 20,  // two frames
                                    .suppress_ms = 10,
                                    .tracking_band = 30};
  SelfChannels channels;
  channels.frames_without_touch = 100;
  // A digit for each frame: channel 1's button.
  const auto buttons = [&](int16_t level, int frames, int touches = 0, int noise_level = 0) {
    std::string text;
    for (int frame = 0; frame < frames; ++frame) {
      const int16_t samples[] = {0, 0, wrap16(level - 9), wrap16(level + 9)};
      average_self_channels(channels, config, wire_bytes(std::span(samples)), 2);
      self_profile_delta(channels, config);
      ReportSlot slot = {.entry_count = touches};
      finalize_report(channels, config, noise_level, 100, slot);
      text += slot.buttons == 2 ? '1' : '0';
    }
    return text;
  };
  // The readings fit twice the level: 51 gives 102, above on_level; 30 gives 60, which still holds
  // the button; 29 gives 58 and releases it once two frames have passed.
  EXPECT_EQ(buttons(51, 1), "1") << "the first press is not debounced";
  EXPECT_EQ(buttons(30, 4), "1111");
  EXPECT_EQ(buttons(29, 4), "1100");
  // Noise level 2 would raise on_level by 2 << 5 = 64 to 164. The ceiling stops it at 140, and a
  // reading of 2 x 70 = 140 only equals that, which is not enough.
  EXPECT_EQ(buttons(70, 20, 0, 2), std::string(20, '0')) << "noise raises the level to its ceiling";
  EXPECT_EQ(buttons(51, 4), "0011");
  EXPECT_EQ(buttons(0, 3), "110");
  EXPECT_EQ(buttons(51, 1, 1), "0");
  EXPECT_EQ(buttons(51, 5), "00000") << "it came on beside a touch";
  buttons(12, 1);
  EXPECT_EQ(channels.baselines[1], 3);
}

TEST(Drift, OnOneSideItNeedsEnoughNodesInFramesThatFollowEachOther) {
  DriftConfig config{};
  config.drift_level = 20;
  config.activity_level = config.peak_limit = 300;
  config.minimum_nodes = 64;
  config.confirm_frames = 2;
  for (const int16_t level : {-30, 30}) {
    Picture whole(8, 8, std::vector<int16_t>(64, level));
    Picture nearly = whole;
    nearly.at(0, 0) = 0;
    Drift drift{};
    std::vector<bool> verdicts;
    // The second picture has 63 nodes past the level, one too few, and sets the count back. The
    // third therefore counts as a first frame again, and only the fourth reaches confirm_frames.
    for (Picture* picture : {&whole, &nearly, &whole, &whole}) {
      verdicts.push_back(detect_baseline_drift(drift, config, picture->image()));
    }
    EXPECT_THAT(verdicts, ElementsAre(false, false, false, true)) << level;
  }
}

TEST(SelfProfile, TracksOnlyWhileAllOfItIsInsideTheBand) {
  SelfProfile profile(2);
  profile.values = {-20, 40};
  // The 40 is on the bound, not inside it, and holds back the -20 as well. With 41 both baselines
  // move by an eighth, rounded down: -20 / 8 gives -3 and 40 / 8 gives 5.
  self_baseline_track(profile, {1, 40});
  EXPECT_THAT(profile.baseline, ElementsAre(0, 0));
  self_baseline_track(profile, {1, 41});
  EXPECT_THAT(profile.baseline, ElementsAre(-3, 5));
}

TEST(FrameClock, CountsReportIntervalsAndLongPauses) {
  // A pause of exactly 500 ms is one tick; a microsecond more adds the pause itself, 0.5 s x 120 +
  // 1 = 61. In the later cases the ratio of the rates counts: 120 / 48 = 2.5 gives 2 ticks, 120 /
  // 240 none. 125 / 62 is about 2.016 but must come out as exactly 2.
  const struct {
    uint32_t report_rate, scan_rate;
    uint64_t time_us;
    Ticks ticks;
    float elapsed_frames;
  } cases[] = {
      {120, 120, 1'500'000, 1, 1},   {120, 120, 1'500'001, 61, 1}, {120, 0, 0, 1, 1},
      {125, 62, 1'000'000, 2, 2},    {125, 31, 1'000'000, 4, 4},   {120, 48, 1'000'000, 2, 2.5},
      {120, 240, 1'000'000, 0, 0.5},
  };
  for (const auto& each : cases) {
    FrameClock clock = {.previous_time_us = 1'000'000};
    advance_frame_clock(clock, each.report_rate, each.scan_rate, each.time_us);
    EXPECT_EQ(std::tie(clock.ticks, clock.elapsed_frames),
              std::tie(each.ticks, each.elapsed_frames))
        << "case " << &each - cases;
  }
}

TEST(NoiseHistory, ThePeakIsThatOfTheLastSixtyTouchedFramesOfOneFrequency) {
  NoiseHistory history;
  Ticks clock = 0;
  const auto peak_after = [&](int frames, uint16_t noise, uint16_t frequency, bool touched) {
    while (frames-- > 0) record_noise_sample(history, {noise, ++clock}, frequency, touched);
    return history.peak;
  };
  EXPECT_EQ(peak_after(1, 90, 0, false), 0);
  EXPECT_EQ(peak_after(1, 90, 0, true), 90);
  EXPECT_EQ(peak_after(59, 20, 0, true), 90);
  EXPECT_EQ(peak_after(1, 10, 0, true), 20);
  EXPECT_TRUE(history.quiet);
  clock += 72000;
  peak_after(1, 0, 0, false);
  EXPECT_FALSE(history.quiet);
  EXPECT_EQ(peak_after(1, 70, 1, false), 70);
  EXPECT_EQ(peak_after(61, 5, 1, true), 70) << "the peak that restarted the history lasts";

  const int16_t lines[] = {10, 10, 40, -100, -93, -58};
  EXPECT_EQ(image_noise(wire_bytes(std::span(lines)), 2, 3), 25);
}

// Each case starts the history at frequency 1 with its first run.
TEST(NoiseHistory, ThePeakIsSearchedAgainOnlyWhenItsSampleIsOverwritten) {
  struct Run {
    int frames;
    uint16_t noise;
    bool touched;
  };
  // An untouched frame at a new frequency sets the peak without taking a place among the sixty
  // samples, so 61 frames of 10 do not push that 500 out. A touched 500 goes with the sixtieth
  // frame after it. An equal or higher touched sample takes over the peak, which can then expire.
  const struct {
    std::vector<Run> runs;
    uint16_t peak;
    int level;
  } cases[] = {
      {{{1, 500, false}, {61, 10, true}}, 500, 4},
      {{{1, 500, false}, {61, 10, true}, {1, 30, true}}, 500, 4},
      {{{1, 500, false}, {61, 10, true}, {1, 600, true}}, 600, 4},
      {{{1, 500, false}, {61, 10, true}, {1, 600, true}, {60, 10, true}}, 10, 0},
      {{{1, 500, true}, {59, 10, true}}, 500, 4},
      {{{1, 500, true}, {60, 10, true}}, 10, 0},
      {{{1, 50, false}, {60, 50, true}, {59, 10, true}}, 50, 2},
      {{{1, 50, false}, {60, 50, true}, {60, 10, true}}, 10, 0},
      {{{10, 10, true}, {1, 30, true}, {59, 10, true}}, 30, 1},
      {{{10, 10, true}, {1, 30, true}, {60, 10, true}}, 10, 0},
  };
  const NoiseConfig config = {.level_limits = {20, 40, 60, 80}};
  for (const auto& each : cases) {
    NoiseHistory history;
    Ticks clock = 0;
    for (const Run& run : each.runs) {
      for (int frame = 0; frame < run.frames; ++frame) {
        record_noise_sample(history, {run.noise, ++clock}, 1, run.touched);
      }
    }
    EXPECT_EQ(history.peak, each.peak) << "case " << &each - cases;
    EXPECT_EQ(noise_level(history, config), each.level) << "case " << &each - cases;
  }
}

}  // namespace
}  // namespace vexa::touch
