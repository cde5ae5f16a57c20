// From pixels to touches: blobs, their classes and their positions.
#include <gmock/gmock.h>

#include "Tessell2/pipeline/touch_list.h"
#include "Tessell2/pipeline/water.h"
#include "tests/engine/pipeline/picture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;

// The picture is taken by value because grid() views its pixels, and a const picture could not
// give that view. The count is checked with EXPECT, as ASSERT cannot be used in a function that
// returns a value.
FeatureVector features_of(Picture picture) {
  BlobTables tables;
  // label_blobs stands as an argument, so it has filled the tables before measure_blobs reads
  // them.
  const BlobList blobs = measure_blobs(tables, picture.grid(), label_blobs(tables, picture.grid()));
  EXPECT_EQ(blobs.size(), 1);
  return compute_blob_features(blobs[0], picture.grid());
}

TEST(Blobs, TheArmsOfAUAreOneBlobButADiagonalNeighbourIsAnother) {
  Picture picture = picture_of({{100, 0, 300, 0}, {100, 100, 100, 0}, {0, 0, 0, 70}});
  BlobTables tables;
  // The first pass gives the right arm of the U a label of its own, because the 300 touches no
  // pixel read so far. The row below joins the two arms, and merge_equivalent_blobs then adds up
  // their sums.
  const int labels = label_blobs_two_pass(tables, picture.grid());
  const BlobList blobs =
      merge_equivalent_blobs(tables, measure_blobs(tables, picture.grid(), labels));
  ASSERT_EQ(blobs.size(), 3);
  // Energy is 100 + 300 + 3 x 100 = 700. The row moment counts the three pixels of row 1, which
  // makes 300. The column moment is 100 x 1 + (300 + 100) x 2 = 900.
  EXPECT_THAT((std::array<int64_t, 5>{blobs[0].peak, blobs[0].energy, blobs[0].pixel_count,
                                      blobs[0].row_moment, blobs[0].col_moment}),
              ElementsAre(300, 700, 5, 300, 900));
  // The merged arm leaves an empty entry in its place, so the blobs behind it keep their indexes.
  // Code that walks the list has to expect blobs with no energy.
  EXPECT_EQ(blobs[1].energy, 0);
  EXPECT_EQ(blobs[2].energy, 70);
  // The picture has two blobs, yet the result is 1: it is the last index, counted from zero.
  EXPECT_EQ(label_blobs(tables, picture.grid()), 1);
}

TEST(Blobs, AValleyBelowTheThresholdDrainsItsRegion) {
  const Pixels joined{200, 800, 300, 700, 301, 0, 100};
  // Each call drains its own copy of the pixels, seen as a grid one row high, so joined can be
  // used twice.
  const auto drained = [](Pixels pixels, int16_t threshold) {
    BlobTables tables;
    suppress_weak_peaks(tables, {pixels, 1, static_cast<int>(pixels.size())}, threshold, 50, 800);
    return pixels;
  };
  // The valley of 300 between 800 and 700 lies below 301, so whatever is below 301 in that region
  // goes, the 200 on the slope too. The 100 stays, since a zero parts it from the region and it
  // has no valley of its own.
  EXPECT_THAT(drained(joined, 301), ElementsAre(0, 800, 0, 700, 301, 0, 100));
  // At 300 the valley is no longer below the threshold. Nothing drains then, not even the 200,
  // which is weaker than the threshold.
  EXPECT_EQ(drained(joined, 300), joined);
  // The top eighth always stays.
  EXPECT_THAT(drained({700, 800, 750, 790, 701}, 900), ElementsAre(0, 800, 750, 790, 701));
}

TEST(Blobs, FeaturesDescribeTheShape) {
  // The second to fourth values are the sum 2750, the 6 pixels and 2750 / 6 = 458, cut off. The
  // seventh is the sum of the squares over 100, 2'052'500 / 100 = 20525, and the eighth is 20525 /
  // 2750 = 7.
  EXPECT_THAT(features_of(Picture{5, 5}.draw(1, 1, {{0, 100, 0}, {50, 1000, 600}, {0, 800, 200}})),
              ElementsAre(1000, 2750, 6, 458, 2, 185, 20525, 7, 5, 458));
  EXPECT_THAT(features_of(Picture{5, 5}.draw(0, 0, {{300}})),
              ElementsAre(300, 300, 1, 300, 1, -400, 900, 3, 20, 30000));
  // The negative pixel counts as one of the two, but the sum of -196 comes out as an energy of 0.
  // The eighth value would divide by that energy, and 1'000'000 takes its place.
  EXPECT_THAT(features_of(Picture{5, 5}.draw(2, 2, {{4, -200}})),
              ElementsAre(4, 0, 2, 0, 0, -1000, 400, 1'000'000, 10, 16));
  // Of two equal pixels the peak is the upper, although the flood reaches it last.
  EXPECT_EQ(features_of(picture_of({{80, 0, 0, 0, 800, 0}, {80, 800, 80, 80, 80, 0}}))[9], 4000);
}

TEST(Water, LeavesOnlyTheTipsOfFirmTouches) {
  const std::vector<Pixels> film{
      {-300, -300, -300, -300, 0}, {-300, -300, -300, -300, 0}, {-300, -300, -300, -300, 80}};
  Picture dry = Picture{10, 10}.draw(7, 2, {{49, 899, 900, 50}});
  // The wet picture must be copied before the first call, which clears pixels of the dry one in
  // place.
  Picture wet = Picture(dry).draw(1, 1, film);
  BlobTables tables;
  std::optional<MatchFlags> flags;
  reject_water_and_large_objects(tables, dry.grid(), 50, init_classifier_tables(), flags);
  // Without a film, just the 49 below the threshold of 50 goes. With the film, in the second call,
  // the 50 and the 899 go as well and the 900 is left, along with neither the negative pixels nor
  // the 80 beside them.
  EXPECT_EQ(dry.pixels, (Picture{10, 10}.draw(7, 3, {{899, 900, 50}}).pixels));
  reject_water_and_large_objects(tables, wet.grid(), 50, init_classifier_tables(), flags);
  EXPECT_EQ(wet.pixels, (Picture{10, 10}.draw(7, 4, {{900}}).pixels));
}

TEST(Classifier, TheStartUpModeDecidesBetweenBuiltInAndConfiguredRanges) {
  using enum ObjectClass;
  const FeatureVector pen{705, 120, 1, 35, 1, -400, 70, 0, 40, 250};  // all on a bound
  const FeatureVector nothing{};
  const FeatureVector ones{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // One row for each mode from 0 to 3, with the classes of pen, nothing and ones in that order.
  const std::vector<std::array<ObjectClass, 3>> expected{{stylus, no_match, no_match},
                                                         {finger, no_match, no_match},
                                                         {finger, finger, water},
                                                         {stylus, no_match, water}};
  for (int mode = 0; mode < 4; ++mode) {
    ClassTable table = init_classifier_tables();
    // With {1, 1} in each range, water can match no vector but ones. Its last column thus tells
    // whether a mode uses the configured ranges, as modes 2 and 3 do. The table is built anew for
    // each mode, so none inherits the ranges of the one before.
    table.ranges[static_cast<int>(water)].fill({1, 1});
    apply_classifier_startup_mode(table, mode);
    MatchFlags flags;
    EXPECT_EQ((std::array{classify_blob(table, pen, flags), classify_blob(table, nothing, flags),
                          classify_blob(table, ones, flags)}),
              expected[mode])
        << mode;
  }
}

class Positions : public testing::Test {
 protected:
  // The limits are derived from the table and the ranges, which the member initialisers have set
  // by the time this body runs. With a pitch of 128, 20 rows span 2560 and 36 columns span 4608.
  Positions() { compute_edge_limits(edges, 20, 36); }

  CompTable table{64, {5, 0, 10, 47, 82, 113, 139, 161, 181, 200, 219, 238, 255}};
  // The top bit of a range mirrors the axis, and the bits below it are the largest coordinate
  // reported. Both axes point at the same table, so a change to it concerns both.
  EdgeLimits edges{.y = {&table, 0x8000 | 4095}, .x = {&table, 2047}};
  Picture picture{20, 36};
};

TEST_F(Positions, BothBordersGoThroughTheTable) {
  // Entries lie 16 apart from the start value 64, up to 256. 104 is halfway between the third and
  // fourth, 10 and 47, and gives 28. The far border is the same seen from 4608: 4504 is 104 away
  // from it, so it becomes 4608 - 28 = 4580. Beyond either end of the table the first entry holds,
  // and between the borders a position passes unchanged.
  for (const auto& [measured, linear] : {std::pair<int16_t, int16_t>{0, 5},
                                         {65, 4},
                                         {104, 28},
                                         {255, 253},
                                         {256, 256},
                                         {4352, 4352},
                                         {4353, 4355},
                                         {4504, 4580},
                                         {30000, 4603}}) {
    EXPECT_EQ(linearize_edge_coordinate(measured, edges.x), linear) << measured;
  }
  table.start_value = 0;  // by an import, which leaves the limits alone
  EXPECT_EQ(linearize_edge_coordinate(255, edges.x), 253);
}

TEST_F(Positions, OnAnOutermostLineThePeakThereCounts) {
  picture.draw(0, 9, {{99, 800, 400}}).draw(4, 35, {{300}, {900}, {0}});
  const auto refined = [&](Position position, uint8_t bitmap) {
    interpolate_peak_position(position, edges, picture.grid(), bitmap);
    return std::pair<int, int>(position.y, position.x);
  };
  // y = 127 is still in row 0. The 99 is left out, so the centroid is (800 x 10 + 400 x 11) / 1200
  // columns, which is 1322 + 64 = 1386. One unit further down, the position is left alone whatever
  // the bitmap says, and without bit 0x4 row 0 is left alone too.
  EXPECT_EQ(refined({127, 1216}, 0x4), std::pair(127, 1386));
  EXPECT_EQ(refined({128, 1216}, 0xF), std::pair(128, 1216));
  EXPECT_EQ(refined({127, 1216}, 0xB), std::pair(127, 1216));
  EXPECT_EQ(refined({832, 4481}, 0x2), std::pair(672, 4481));
}

TEST_F(Positions, ReportsAreScaledRoundedMirroredAndLimited) {
  // 1000 x 2047 / 4608 is 444.2 and 1001 gives 444.7, so the result is rounded and not cut off.
  EXPECT_EQ(report_coordinate(1000, edges.x), 444);
  EXPECT_EQ(report_coordinate(1001, edges.x), 445);
  EXPECT_EQ(report_coordinate(4608, edges.x), 2047);
  EXPECT_EQ(report_coordinate(0, edges.y), 4095);
  EXPECT_EQ(report_coordinate(2560, edges.y), 0);

  edges.x.range = 32767;
  compute_edge_limits(edges, 20, 16);
  EXPECT_EQ(report_coordinate(1024, edges.x), 16384) << "a scale of 16 needs 17 bits";

  table.start_value = 0;
  compute_edge_limits(edges, 1, 1);
  EXPECT_EQ(report_coordinate(1000, edges.x), 0);
}

TEST_F(Positions, OnlyBlobsThatAreStrongEnoughBecomeTouches) {
  const TouchConfig config{.Finger_Energy_Min = 600,
                           .Stylus_peak_min = 200,
                           .HoverLiftPeak_Thd = {300, 310, 320, 330, 340, 550}};
  struct Case {
    bool quiet;
    int16_t frame_peak, peak;
    uint16_t pixels;
    int32_t energy;
    bool accepted;
  };
  // In a quiet frame with a peak of up to 600, the peak must exceed a threshold that grows with
  // the pixels: 300 for three, 330 for seven. It stops at 500, so 501 is enough for twelve
  // although the last setting is 550. From a frame peak of 601 Stylus_peak_min applies instead. In
  // frames that are not quiet the energy needed here is 4000, with 8000 in the strongest blob.
  for (const Case& test : std::vector<Case>{{true, 600, 300, 3, 600, false},
                                            {true, 600, 301, 3, 600, true},
                                            {true, 600, 301, 3, 599, false},
                                            {true, 600, 330, 7, 600, false},
                                            {true, 600, 331, 7, 600, true},
                                            {true, 600, 331, 8, 600, false},
                                            {true, 600, 500, 12, 600, false},
                                            {true, 600, 501, 12, 600, true},
                                            {true, 601, 201, 3, 600, true},
                                            {true, 601, 200, 3, 600, false},
                                            {false, 600, 300, 3, 4000, false},
                                            {false, 600, 301, 12, 4000, true},
                                            {false, 2000, 401, 3, 4000, true},
                                            {false, 2000, 401, 3, 3999, false}}) {
    BlobList blobs;
    blobs.push({.peak = test.peak, .pixel_count = test.pixels, .energy = test.energy});
    blobs.push({.energy = 8000});  // the strongest, but with no peak
    EXPECT_EQ(build_touch_list(blobs, picture.grid(), {test.quiet, test.frame_peak}, edges, config)
                  .size(),
              test.accepted)
        << test.peak << " of " << test.pixels << " pixels, " << test.energy;
  }

  // With both thresholds open an empty class passes them, but it has no centroid to divide out.
  BlobList empty;
  empty.push({});
  // A peak of 0 is above -1, and the frame peak of 601 is what brings Stylus_peak_min into play.
  const TouchConfig open{.Finger_Energy_Min = 0, .Stylus_peak_min = -1};
  EXPECT_EQ(build_touch_list(empty, picture.grid(), {true, 601}, edges, open).size(), 0);
}

TEST_F(Positions, AWholeHandIsReportedWhereItIs) {
  BlobList blobs;
  blobs.push(
      {.peak = 9000, .energy = 2'000'000, .row_moment = 20'000'000, .col_moment = 60'000'000});
  const TouchConfig config{.comp_x_finger = table, .comp_y_finger = table};
  const Touch touch = build_touch_list(blobs, picture.grid(), {}, edges, config)[0];
  // The moment of 60'000'000 times the pitch is 7'680'000'000, more than 32 bits hold, so this
  // fails if the product is formed too narrowly.
  EXPECT_EQ(touch.position.x, 30 * pitch + 64);
  EXPECT_EQ(touch.energy, 20'000);
}

TEST_F(Positions, CentroidsStartWhereTheFingerTablesSayEvenWhileThePensAreCurrent) {
  BlobList blobs;
  blobs.push({.peak = 900, .energy = 900, .row_moment = 900 * 10, .col_moment = 900 * 20});
  // The fixture's edges still point at a table that starts at 64. An offset of 32 in the result
  // can therefore come from these two tables alone.
  const TouchConfig config{.comp_x_finger = {32}, .comp_y_finger = {32}};
  const Touch touch = build_touch_list(blobs, picture.grid(), {}, edges, config)[0];
  EXPECT_EQ(touch.position.y, 10 * pitch + 32);
  EXPECT_EQ(touch.position.x, 20 * pitch + 32);
}

}  // namespace
}  // namespace vexa::engine
