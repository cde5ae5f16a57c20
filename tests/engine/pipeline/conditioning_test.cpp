// The stages before detection: gains, baseline and noise.
#include "Tessell2/pipeline/conditioning.h"

#include <gmock/gmock.h>

#include "Tessell2/pipeline/baseline.h"
#include "Tessell2/pipeline/noise.h"
#include "tests/engine/pipeline/picture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;

// Tests the steps that prepare a frame for detection, each called directly on small hand-made
// pictures. Gains and the crosstalk correction change the samples in place. A Baseline follows
// slow drift, tracks common noise and judges its own roughness. The noise part moves between
// levels, which decide how many frames are averaged and how strongly they are smoothed. The cases
// mostly come in pairs around a threshold, so a limit that moves by one step shows up.
TEST(Samples, SmallGainsWrapAndLargeOnesSaturate) {
  using enum GainUnit;
  struct Case {
    int16_t sample, gain;
    GainUnit unit;
    int16_t scaled;
  };
  // 3000 * 16 is 48000 and wraps to -17536, while a gain of 17 saturates at 32767; per 256 the
  // same border lies between 4096 and 4097. Results round down, -1.25 to -2, but a gain of -128
  // turns 5 into -2, as halving first and then negating does. GainUnit{4} divides by 16: 3000 * 20
  // / 16 is 3750.
  for (const Case& test :
       {Case{20000, 2, whole, -25536}, Case{3000, 16, whole, -17536}, Case{3000, 17, whole, 32767},
        Case{-5, 64, per_256, -2}, Case{5, -128, per_256, -2}, Case{5, -127, per_256, -3},
        Case{3000, 4096, per_256, -17536}, Case{3000, 4097, per_256, 32767},
        Case{3000, -4096, per_256, -32768}, Case{3000, 20, GainUnit{4}, 3750},
        Case{30000, 20, GainUnit{4}, 32767}}) {
    Pixels samples(3, test.sample);
    scale_samples(samples, test.gain, test.unit, 2);
    // The stride of 2 skips the middle sample, which must keep its value.
    EXPECT_THAT(samples, ElementsAre(test.scaled, test.sample, test.scaled)) << test.gain;
  }
}

TEST(Conditioning, GainsGoByPixelByRegionOrOnlyToTheReferenceRow) {
  FrameLayout layout{.rows = 2, .cols = 3};
  layout.pixel_gain_table = {256, 512, 128, 40000, 0, 1};
  // The regions overlap at pixels 0 and 3, and the order shows in the rounding. The second region
  // halves -3 to -2 first and the other doubles that to -4; the opposite order would give -3.
  layout.region_gains[0] = {.start = 0, .gain = 512, .count = 4, .stride = 1};
  layout.region_gains[1] = {.start = 0, .gain = 128, .count = 2, .stride = 3};
  // The last three pixels are the reference row, doubled under each configuration. In the first
  // row, the gain of 40000 has to be read as unsigned: -3 * 40000 / 256 rounds to -469, whereas a
  // signed reading would turn it positive.
  const std::vector<Pixels> expected{{-3, -6, -2, -469, 0, -1, -6, -6, -6},
                                     {-4, -6, -6, -4, -3, -3, -6, -6, -6},
                                     {-3, -3, -3, -3, -3, -3, -6, -6, -6}};
  for (uint16_t gain_config = 0; gain_config < 3; ++gain_config) {
    Frame frame;
    frame.fill(-3);
    normalise_frame(frame, layout, gain_config);
    EXPECT_EQ(Pixels(&frame[0], &frame[9]), expected[gain_config]);
  }
}

TEST(Conditioning, CrosstalkComesOffTheColumnAcrossTheSplit) {
  Picture wide{3, 14};
  // A signal above 800 takes a twentieth of itself off the affected column: 801 takes 40 and 2000
  // takes 100, while 800 takes nothing. Where both sides are strong, as in the middle row, just
  // the column between them changes.
  wide.draw(0, 11, {{800, 0, 0}, {801, 0, 801}, {0, 0, 2000}});
  correct_split_crosstalk(wide.grid());
  EXPECT_EQ(wide.pixels,
            (Picture{3, 14}.draw(0, 11, {{800, 0, 0}, {801, -40, 801}, {-100, 0, 2000}}).pixels));

  // With 12 columns the picture is left alone, however strong the signal.
  Picture narrow = Picture{2, 12}.draw(0, 3, {{2000}});
  const Pixels before = narrow.pixels;
  correct_split_crosstalk(narrow.grid());
  EXPECT_EQ(narrow.pixels, before);
}

TEST(Baseline, FollowsDriftEverMoreSlowly) {
  struct Case {
    uint16_t frames, frame_counter;
    int16_t step;
  };
  // Of a difference of 64, a young baseline takes a quarter, from 32 frames on an eighth and from
  // 128 on a thirty-second. From 240 frames on it moves only when the frame counter meets the
  // rate: at 8, but not at 1.
  for (const Case& test : {Case{31, 1, 16}, Case{32, 1, 8}, Case{127, 1, 8}, Case{128, 1, 2},
                           Case{239, 1, 2}, Case{240, 1, 0}, Case{240, 8, 2}}) {
    Baseline baseline{.baseline_frames = test.frames, .baseline_rate = 8};
    follow_drift(baseline, Pixels{64}, test.frame_counter);
    EXPECT_EQ(baseline.baseline_frame[0], test.step) << test.frames;
  }
}

TEST(Baseline, HighNoiseIsHeldForAHundredCalmFrames) {
  Baseline baseline{.baseline_frames = 2};
  const auto deviate = [&](int counts) {
    // The estimate is cleared before each frame, so that it cannot absorb the deviation and each
    // call sees the full amount.
    baseline.cm_estimate = 0;
    follow_common_mode(baseline, Pixels(16, static_cast<int16_t>(counts)));
  };
  deviate(-204);
  EXPECT_EQ(baseline.baseline_noise, 51);
  EXPECT_EQ(baseline.cm_estimate, 0x10000 - 6);
  EXPECT_TRUE(baseline.cm_jump);

  // These 200 frames must not count towards the hundred calm ones; otherwise the baseline would be
  // quiet well before the last call.
  for (int frame = 0; frame < 200; ++frame) deviate(40);  // too much to count as calm
  for (int frame = 0; frame < 99; ++frame) deviate(0);
  EXPECT_FALSE(is_quiet(baseline));
  deviate(0);
  EXPECT_TRUE(is_quiet(baseline));
}

// On 4 x 4 pixels there is one square to measure, whose corner this is.
constexpr int square_corner = 5;

TEST(Baseline, RoughnessIgnoresRipplesAndTheBorder) {
  for (const auto& [corner, roughness] :
       {std::pair{255, 0}, {256, 16}, {-239, 0}, {-240, 15}, {32000, 2000}}) {
    Baseline baseline;
    // The first five pixels are the top row and the start of the second, all on the border. Their
    // large value must not enter the result.
    std::fill_n(baseline.baseline_frame.begin(), 5, 9999);
    baseline.baseline_frame[square_corner] = static_cast<int16_t>(corner);
    EXPECT_EQ(measure_noise(baseline, 4, 4), roughness) << corner;
  }
}

TEST(Baseline, ASmootherFrameAsksForANewOneAndReplacesARoughOne) {
  struct Case {
    int before, after;  // roughness; the limit is 600
    bool renew, absorbed;
  };
  for (const Case& test :
       {Case{600, 500, true, false}, Case{600, 504, false, false}, Case{652, 600, true, true},
        Case{648, 600, false, false}, Case{4200, 1196, true, true}, Case{4196, 1196, false, false},
        Case{5000, 1200, false, false}}) {
    // A pixel in the middle is a corner of four squares.
    Baseline baseline{.noise_floor = 0};
    // Each of the four squares adds a sixteenth of the pixel, together a quarter, so four times
    // the roughness is stored. The delta is scaled by two because it counts double when absorbed:
    // from 652 to 600, the pixel goes from 2608 to 2400 with a delta of -104.
    baseline.baseline_frame[12] = static_cast<int16_t>(test.before * 4);
    Picture delta{5, 5};
    delta.pixels[12] = static_cast<int16_t>((test.after - test.before) * 2);
    EXPECT_EQ(check_baseline(baseline, delta.grid()), test.renew) << test.before;
    // Up to the limit a smoother frame merely asks for renewal, at a gain of 100 but not 96. Above
    // it the frame is absorbed, at a gain of 52 but not 48. A frame that is itself above 600 needs
    // more: 3004 suffices and 3000 does not, and at 1200 even a gain of 3800 is turned down.
    const int kept = test.absorbed ? test.after : test.before;
    EXPECT_EQ(baseline.baseline_frame[12], kept * 4) << test.before;
    EXPECT_EQ(baseline.noise_measure, kept);
  }
}

TEST(Noise, LevelsRiseAtOnceAndFallStepByStep) {
  struct Case {
    uint8_t from;
    int16_t smooth;
    uint8_t to;
  };
  // Each level is left downwards at a lower value than it is entered at, so noise near a border
  // does not flip it: level 1 begins at 19 and holds down to 14. A rise may skip levels, 0 to 5 at
  // 401, but a fall goes one level at a time, even at 0.
  for (const Case& test : std::vector<Case>{{0, 18, 0},
                                            {0, 19, 1},
                                            {0, 401, 5},
                                            {0, -32768, 0},
                                            {1, 14, 1},
                                            {1, 13, 0},
                                            {1, 51, 2},
                                            {2, 34, 1},
                                            {2, 111, 3},
                                            {3, 300, 3},
                                            {3, 79, 2},
                                            {3, 301, 4},
                                            {4, 200, 4},
                                            {4, 0, 3},
                                            {5, 350, 5},
                                            {5, 349, 4}}) {
    Noise noise{.noise_smooth = test.smooth, .noise_level = test.from};
    update_noise_level(noise);
    EXPECT_EQ(noise.noise_level, test.to) << int{test.from} << " at " << test.smooth;
  }
}

TEST(Noise, EachLevelAveragesAndSmoothsInItsOwnWay) {
  struct Case {
    uint8_t level;
    int frames;
    int16_t filtered;
    uint32_t track_limit;  // between averaged frames, for a limit of 4096
  };
  for (const Case& test :
       {Case{0, 1, 1600, 4096}, Case{1, 1, 800, 4096}, Case{2, 2, 800, 11776},
        Case{3, 3, 750, 26528}, Case{4, 4, 800, 47168}, Case{5, 4, 400, 47168}}) {
    FrameFilters filters;
    Pixels pixels{30000};
    // Leaves 30000 in the filters from a cycle of another level. The change of level must discard
    // it, or it would distort the averages below. Level 2 starts from 3, as starting from 2 would
    // be no change.
    filter_frame(filters, test.level == 2 ? 3 : 2, pixels);  // a cycle of another length
    for (int frame = 1; frame <= test.frames; ++frame) {
      pixels = {1600};
      // A frame comes out only when its cycle is full: at level 3 the first two calls return false
      // and the third returns true.
      EXPECT_EQ(filter_frame(filters, test.level, pixels), frame == test.frames);
    }
    EXPECT_EQ(pixels[0], test.filtered) << int{test.level};
    EXPECT_EQ(widen_track_limit(4096, test.level), test.track_limit) << int{test.level};
  }
}

}  // namespace
}  // namespace vexa::engine
