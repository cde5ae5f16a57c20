/*
 * Tests how touches are found in a delta image, from cutting it at many thresholds to reporting
 * positions. The Segmentation, Candidates and Regions tests call one stage directly on small
 * frames, and run_segmentation has to fill the frame before candidates or region statistics are
 * taken from it. The Detection tests send whole frames through the rig's processor and mostly read
 * the first report slot. Expected levels and positions are exact, so they depend on the level
 * spacing and panel geometry set up here and in the rig.
 */
#include "ZNR50H/detection/detection.h"

#include <random>

#include "ZNR50H/detection/regions.h"
#include "tests/touch/processor/rig.h"

namespace vexa::touch {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

// Regions numbered in the order of their first nodes.
std::vector<int> flood_fill(const SegmentationModule& frame, int level) {
  std::vector<int> regions(frame.delta.size(), no_region);
  // The lambda recurses through `self`. It returns true just for an unlabelled node at or above
  // the threshold, so the recursion stops at borders, weak nodes and nodes already taken.
  const auto fill = [&](auto& self, int row, int column, int region) {
    if (row < 0 || row >= frame.rows || column < 0 || column >= frame.columns) return false;
    int& node = regions[row * frame.columns + column];
    if (node != no_region || frame.signal(row, column) < frame.levels[level].threshold)
      return false;
    node = region;
    for (int near = 0; near < 9; ++near) {
      // Even steps are the corners and the node itself, so regions join diagonally at the
      // reference level alone.
      if (near % 2 == 0 && level != frame.reference_level) continue;  // a corner
      self(self, row + near / 3 - 1, column + near % 3 - 1, region);
    }
    return true;
  };
  int count = 0;
  for (int node = 0; node < std::ssize(regions); ++node) {
    // A true result adds 1, so `count` is both the next free label and the number of regions so
    // far.
    count += fill(fill, node / frame.columns, node % frame.columns, count);
  }
  return regions;
}

TEST(Segmentation, AgreesWithAFloodFillAtEveryLevel) {
  SegmentationModule frame;
  create_segmentation(frame, 13, 11);
  std::mt19937 random(1);
  std::vector<int16_t> delta(13 * 11);
  for (int round = 0; round < 10; ++round) {
    // Values run from -500 to 999, so negative nodes occur too. The fixed seed gives the same
    // frames in each run.
    for (int16_t& value : delta) value = static_cast<int16_t>(random() % 1500) - 500;
    ASSERT_TRUE(run_segmentation(frame, delta, to_signal(20), to_signal(1000)));
    ASSERT_EQ(frame.reference_level, 2);
    ASSERT_EQ(frame.levels[2].threshold, to_signal(125));
    for (int level = 0; level < level_count; ++level) {
      std::vector<int> regions;
      for (int node = 0; node < 13 * 11; ++node) {
        regions.push_back(frame.region_at(level, node / 13, node % 13));
      }
      ASSERT_EQ(regions, flood_fill(frame, level)) << "level " << level;
    }
  }
}

TEST(Segmentation, FailsWhenALevelRunsOutOfLabels) {
  SegmentationModule frame;
  create_segmentation(frame, 4, 2);
  // A checkerboard of two rows: the four strong nodes touch only at corners and stay four regions
  // wherever corners do not connect. Clearing one leaves three, which fit.
  std::vector<int16_t> delta{900, 0, 900, 0, 0, 900, 0, 900};
  EXPECT_FALSE(run_segmentation(frame, delta, to_signal(60), to_signal(900)));
  delta.back() = 0;
  EXPECT_TRUE(run_segmentation(frame, delta, to_signal(60), to_signal(900)));
}

// Cuts a one-row frame at 100, 200, ... 1600 counts. Yields level, run length, depth and flags.
std::vector<std::array<int, 4>> candidates_of(std::vector<int16_t> row, int chosen_counts = 0) {
  row.resize(20);
  SegmentationModule frame;
  create_segmentation(frame, 20, 1);
  // Level n cuts at 100 * (n + 1) counts, and the expected runs are counted from that: a node of
  // 650 is present in levels 0 to 5 and gone from level 6 on.
  run_segmentation(frame, row, to_signal(100), to_signal(1700));
  CandidateList list;
  select_touch_candidates(frame, {to_signal(100), to_signal(400), to_signal(chosen_counts)}, list);
  std::vector<std::array<int, 4>> found;
  for (const auto& one : list)
    found.push_back({one.level, one.run_length, one.run_depth, one.flags});
  return found;
}

// A valley of 650 joins its peaks up to level 5, so the run of two regions starts at level 6 and
// has 10 levels. With a dip of 1450, two regions exist at levels 14 and 15 only; these 2 levels
// are added to the 14 below, which gives length 16 but depth 14.
TEST(Candidates, AreTheLowestLevelsOfStableRuns) {
  using namespace candidate_flag;
  using Found = std::vector<std::array<int, 4>>;
  EXPECT_EQ(candidates_of({1700}), (Found{{0, 16, 16, reaches_lowest | longest_run}}));
  // 820 is nearest to level 7, which cuts at 800; levels 7 to 15 make the run of 9.
  EXPECT_EQ(candidates_of({1700}, 820),
            (Found{{0, 16, 16, reaches_lowest | longest_run}, {7, 9, 9, closest_to_chosen}}));
  // Two peaks and a valley.
  EXPECT_EQ(candidates_of({1700, 650, 1700}),
            (Found{{6, 10, 10, regions_merge | longest_run}, {0, 6, 6, reaches_lowest}}));
  // A shallow dip lends its run to the single region below.
  EXPECT_EQ(candidates_of({1700, 1450, 1700}),
            (Found{{14, 2, 2, regions_merge}, {0, 16, 14, reaches_lowest | longest_run}}));
  // A second region ends the run with a candidate only if it is too weak for a touch.
  EXPECT_EQ(candidates_of({1700, 0, 350}),
            (Found{{3, 13, 13, region_appears | longest_run}, {0, 3, 3, reaches_lowest}}));
  // 1250 is present in levels 0 to 11, hence 12. The four levels above it hold one region but give
  // no candidate.
  EXPECT_EQ(candidates_of({1700, 0, 1250}), (Found{{0, 12, 12, reaches_lowest | longest_run}}));
  // 450 also passes the limit of 400 set in candidates_of. The 12 levels above it qualify as the
  // longest run, hence no region_appears flag.
  EXPECT_EQ(candidates_of({1700, 0, 450}),
            (Found{{0, 4, 4, reaches_lowest}, {4, 12, 12, longest_run}}));
  // Two merge just where another appears.
  EXPECT_EQ(candidates_of({1700, 650, 1700, 0, 650})[0],
            (std::array{6, 10, 10, regions_merge | region_appears | longest_run}));
}

TEST(Regions, ShareTheReferenceLevelByTheirOwnSize) {
  const std::vector<int16_t> row{300, 1700, 1300, 650, 1000, 300, 150, 0};
  SegmentationModule frame;
  create_segmentation(frame, 8, 1);
  run_segmentation(frame, row, to_signal(100), to_signal(1700));
  const auto shares = [&](int level) {
    select_region_level(frame, level);
    std::vector<std::pair<int, int>> found;
    for (const RegionStats& region : region_statistics(frame, level)) {
      found.push_back({region.reference_nodes, region.reference_mass});
    }
    return found;
  };
  // The 150 does not reach the reference level; the other six nodes sum to 5250.
  EXPECT_THAT(shares(0), ElementsAre(FieldsAre(6, 5250)));
  // Level 7 cuts at 800 and leaves regions of 3000 (two nodes) and 1000 (one node). The six
  // reference nodes split 2:1 by node count, the mass 3:1 by signal: 3937.5 and 1312.5, rounded
  // up.
  EXPECT_THAT(shares(7), ElementsAre(FieldsAre(4, 3938), FieldsAre(2, 1313)));
  EXPECT_EQ(peak_plus_neighbours(frame, 0, 0), 1700 + 1300 + 300);

  // Two regions that join below: the lower region has the nodes of both, but the mass of the last.
  const std::vector<int16_t> pair{1700, 1300, 150, 1000, 0, 0, 0, 0};
  run_segmentation(frame, pair, to_signal(100), to_signal(1700));
  EXPECT_THAT(shares(0), ElementsAre(FieldsAre(3, 1000)));

  // Specks that only the lowest level holds put the finger's region there after the 35th.
  std::vector<int16_t> specks(80);
  // These 36 specks pass the lowest cut at 100 but not the reference level, so the finger is the
  // last of 37 regions at level 0 and the only one with a share.
  for (int column = 0; column < 72; column += 2) specks[column] = 150;
  specks[74] = 1700;
  specks[75] = 1300;
  create_segmentation(frame, 80, 1);
  run_segmentation(frame, specks, to_signal(100), to_signal(1700));
  EXPECT_THAT(shares(0).back(), FieldsAre(2, 3000));
}

using Detection = ProcessorTest;

TEST_F(Detection, ThresholdsFollowNoiseMoistureAndTheAlternateSet) {
  config.detection.moisture_peak_threshold = 700;
  config.detection.alternate_peak_threshold = 100;
  config.detection.alternate_mass_threshold = 150;
  // The largest count that a lone node may have without becoming a touch. In the last case the
  // mass limit of 150 decides, because the peak limit is only 100.
  const struct {
    int noise_level;
    bool wet;
    bool alternate;
    int highest_ignored;
  } cases[] = {{1, false, false, 200},
               {2, false, false, 400},
               {3, false, false, 480},
               {4, true, false, 700},
               {0, false, true, 150}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.highest_ignored);
    config.detection.use_alternate_thresholds = one.alternate;
    input.noise_level = one.noise_level;
    input.moisture = one.wet;
    ASSERT_TRUE(start());
    EXPECT_EQ(frame({{5, 5, one.highest_ignored}}).size(), 0u);
    EXPECT_EQ(frame({{5, 5, one.highest_ignored + 1}}).size(), 1u);
  }
}

TEST_F(Detection, TheLongestRunGivesWayOnlyToAnotherTouch) {
  // The reported x shows which level won. A low cut includes the 256 neighbour and gives 550 + 100
  // * 256 / 1280 = 570; a cut above 256 gives 550. Clearing `lasting` keeps one case from
  // affecting the next.
  const auto beside = [&](const Dot& other) {
    lasting = {};
    start();
    return frames(3, {{5, 5, 1024}, {5, 6, 256}, other});
  };
  const Reported summit{0, 550, 550};
  const Reported with_skirt{0, 570, 550};
  EXPECT_EQ(beside({12, 15, 400}), (Reports{with_skirt, {1, 1550, 1250}}));

  config.detection.mass_threshold = 400;
  EXPECT_EQ(beside({12, 15, 400}), Reports{summit});

  config.detection = {.touch_threshold = 60,
                      .peak_threshold = 500,
                      .weak_peak_search = true,
                      .weak_peak_threshold = 200};
  EXPECT_EQ(beside({12, 15, 400}), (Reports{summit, {1, 1550, 1250}}));

  // What shows at the lowest level alone makes no candidate.
  config.detection = {.touch_threshold = 100, .peak_threshold = 100};
  EXPECT_EQ(beside({12, 15, 110}), Reports{with_skirt});
}

TEST_F(Detection, KeepsTheTwentyStrongestRegions) {
  std::vector<Dot> dots;
  // Dots two nodes apart never touch, not even at corners, so each is a region of its own.
  for (int index = 0; index < 21; ++index) dots.push_back({index / 7 * 2, index % 7 * 2, 1000});
  dots[0].counts = 990;
  // The first entry lies in column 2, which shows that the weaker dot in column 0 was dropped.
  EXPECT_EQ(frame(dots)[0], (Reported{0, 250, 50}));
}

TEST_F(Detection, AWideHollowRegionSilencesFingersButNotAStylus) {
  config.detection.large_object_check = true;
  config.detection.weak_peak_search = true;
  config.detection.weak_peak_threshold = 100;
  std::vector<Dot> ring = block(2, 2, 8, 8, 400);
  // The holes must come after the block, because frame() lets a later dot overwrite an earlier
  // one.
  for (const Dot& hole : block(5, 5, 1, 2, 0)) ring.push_back(hole);

  EXPECT_EQ(frames(2, ring).size(), 1u);
  EXPECT_EQ(frame(ring), Reports{});
  EXPECT_TRUE(output.slots[0].touch_present);
  // The ring's effect outlasts it by 50 frames: the finger of 400 counts stays out while the weak
  // peak of 150 is reported. The next frame brings both.
  const Reports stylus = frames(50, {{5, 5, 400}, {12, 15, 150}});
  EXPECT_EQ(stylus, (Reports{{1, 1550, 1250}}));
  EXPECT_EQ(entry().weak_peak, 1);
  EXPECT_EQ(frame({{5, 5, 400}, {12, 15, 150}}).size(), 2u);
}

TEST_F(Detection, FourWeakPeaksAtMost) {
  config.detection.weak_peak_search = true;
  config.detection.weak_peak_threshold = 100;
  std::vector<Dot> dots{{5, 5, 400}};
  // Five dots below the peak limit of 200 but above the weak limit of 100; the one in column 8 is
  // left out.
  for (int column = 0; column < 10; column += 2) dots.push_back({12, column, 150});
  EXPECT_EQ(
      frame(dots),
      (Reports{{0, 550, 550}, {1, 50, 1250}, {2, 250, 1250}, {3, 450, 1250}, {4, 650, 1250}}));
}

TEST_F(Detection, AStrongPeakSilencesEverything) {
  config.detection.strong_peak_suppression = true;
  config.detection.strong_peak_threshold = 2000;
  // Suppression takes effect in the third frame at 2000 or more, and ends in the third frame below
  // it.
  EXPECT_EQ(frames(2, {{5, 5, 2000}}).size(), 1u);
  EXPECT_EQ(frame({{5, 5, 2000}}).size(), 0u);
  EXPECT_EQ(frames(2, {{5, 5, 1999}}).size(), 0u);
  EXPECT_EQ(frame({{5, 5, 1999}}).size(), 1u);
}

}  // namespace
}  // namespace vexa::touch
