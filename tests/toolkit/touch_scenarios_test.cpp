// What a tuning application does with a touch library, through the bridge and with every frame in
// several parts. tests/touch/ has the details.
#include "common/format.h"
#include "tests/toolkit/digest.h"
#include "tests/toolkit/studio_test.h"
#include "vexa/touch.h"

namespace vexa::test {
namespace {

using standin::finger;
using standin::FrameReport;
using standin::Station;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t delta_stage = 0x4;
constexpr uint32_t metric_stage = 0x100;
// The fewer reports a frame takes, the sooner an emulated machine is done.
const standin::BoardModel wide_board{.report_length = 255};

using TouchScenario = StudioTest;
VEXA_TEST_LIBRARIES(TouchScenario, touch_libraries);

// The last frame that comes back.
FrameReport last_frame(const std::vector<Report>& reports) {
  // There must be at least one frame among the reports, for back() has no meaning on an empty
  // list.
  return frame_of(only(report::frame, reports).back());
}

FrameReport frame_after(Studio& studio, const std::vector<standin::Object>& objects, int frames) {
  play(studio, objects, frames);
  return last_frame(studio.take_reports());
}

TEST_P(TouchScenario, FramesComeBackInOrderWithTheTrueDeltaOnEachSensorPattern) {
  constexpr int frames = 12;
  for (int pattern = 0; pattern <= 3; ++pattern) {
    // Each pattern gets its own station and studio. The studio is declared second and so destroyed
    // first, which keeps the station alive for its destructor and lets the next round have the
    // only studio.
    Station station(GetParam(), wide_board,
                    {.touch_source = format_text("sensor_pattern = %d", pattern)});
    station.panel.set_conditions({.baseline = 1000, .drift = 0.5, .col_noise_rms = 4});
    Studio studio(station);
    // Without start() no baseline frames are stepped, so the twelve scans below come back numbered
    // 1 to 12.
    studio.connect();
    // The two bits make a mask of 0x104, passed as two words, and two stages are expected in each
    // frame.
    ASSERT_EQ(studio.send(TOUCH_COMMAND_CAPTURE_MASK, {delta_stage | metric_stage, 0}), TOUCH_OK);
    for (int frame = 0; frame < frames; ++frame) {
      // Frames 0 to 5 see a bare panel, so the finger that lands at frame 6 is not part of the
      // baseline.
      if (frame == frames / 2) station.panel.place({finger(10, 5)});
      // This only scans and does not wait for the answer, unlike step(); the wait for all twelve
      // frames follows the loop.
      station.scan();
    }
    studio.await_frames(frames);

    const std::vector<Report> reports = studio.take_reports();
    uint32_t number = 0;
    for (const Report& report : reports) EXPECT_EQ(frame_of(report).number, ++number);
    const FrameReport last = last_frame(reports);
    EXPECT_EQ(last.stages.size(), 2u);
    // Nodes are stored row by row. The finger is centred on node (10, 5), which must show its full
    // 1000, while a node far from it stays near 0 despite drift and noise.
    EXPECT_NEAR(last.image(delta_stage).at(10 * station.panel.cols() + 5), 1000, 10) << pattern;
    EXPECT_NEAR(last.image(delta_stage).at(25 * station.panel.cols() + 15), 0, 3) << pattern;
    EXPECT_TRUE(shows(studio.touches(), station.panel.objects())) << pattern;
  }
}

TEST_P(TouchScenario, ABadBaselineAPalmWaterAndTextCommands) {
  Station station(GetParam(), wide_board);
  Studio studio(station);
  // The finger lies there while the baseline is taken and becomes part of it. Lifting it leaves a
  // false dip, and the 40 bare frames give the library time to recover before a finger is tried.
  station.panel.place({finger(10.3, 7.6)});
  studio.start();
  play(studio, {}, 40);
  EXPECT_TRUE(finds_a_finger(studio));

  // The palm suppresses the whole frame's touches, including the genuine finger at (3, 3).
  EXPECT_THAT(frame_after(studio, {standin::palm(20, 10), finger(3, 3)}, 5).touches, IsEmpty());
  play(studio, {}, 12);
  EXPECT_TRUE(frame_after(studio, {standin::water(20, 10)}, 8).state.value().moisture);
  EXPECT_FALSE(frame_after(studio, {}, 5).state.value().moisture);

  EXPECT_EQ(studio.send_text("resetBaseline"), TOUCH_OK);
  EXPECT_EQ(studio.send_text("dance"), TOUCH_REFUSED);
  std::vector<std::string> replies;
  // frame_after() has just emptied the list and no frame has been scanned since, so only the two
  // text replies are in it. A refused command is answered too.
  for (const Report& reply : studio.take_reports()) {
    // The text begins at the third word of the report.
    replies.emplace_back(reinterpret_cast<const char*>(&reply.at(2)));
  }
  EXPECT_THAT(replies, ElementsAre("Success. ", "Failed [error code -1]. "));
  // The reset takes effect with the next frame, which already has the finger on it, so the finger
  // counts as bare panel.
  EXPECT_THAT(frame_after(studio, {finger(5, 5)}, 4).touches, IsEmpty())
      << "it is in the new baseline";
}

// What the sample leaves off, of the stages that compute in floating point.
const std::string all_stages = R"(
  search = 1  weak_peaks 0x303 flag = 1  weak_level 0x305 i32 = 120  weak_shift 0x900 float = 0.3
  tentative 0x1300 flag = 1  tentative_count 0x1301 i32 = 4
  x_low_linear 0xA06 float = 0.13  y_high_linear 0xA09 float = 0.07
  max_regions 0x1129 u8 = 20  match_distance 0x112A u8 = 3
)";

// They tell one finger from two by the region's width, and are swayed by its resampled shape.
const std::string templates = R"(
  invert 0x1128 flag = 1               grid_size 0x1103 u8 = 3
  one_count 0x1124 u8 = 1              two_count 0x1125 u8 = 1
  one_features 0x1107 i16 = [ 224 224 1400 2700 1400 2700 5300 2700 1400 2700 1400 ]
  two_features 0x110A i16 = [ 224 384 2200 2400 2200 3400 3700 3400 2200 2400 2200 ]
  one_weights 0x1108 u16 = [ 16 128 0 0 0 0 1 ]
  two_weights 0x110B u16 = [ 16 128 0 0 0 0 1 ]
)";

// Likewise, from three nodes of the region's second row.
const std::string networks = R"(
  count 0x1115 flag = 1                count_inputs 0x1118 u16 = 3
  count_hidden 0x111A u16 = 2          count_outputs 0x1123 u16 = 4
  count_indices 0x111B u16 = [ 25 22 23 ]
  count_means 0x111C float = [ 0.15 0.3 0.3 ]
  count_scales 0x111D float = [ 20 3.3 1.7 ]
  count_first 0x1120 float = [ 0.9 -0.2 0.1 0.3 0.4 -0.7 ]
  count_last 0x1122 float = [ -2.5 0.3 2.5 -0.4 -1.1 0.2 -1.3 0.1 ]
)";

void play_gestures_under_noise(Studio& studio) {
  standin::Panel& panel = studio.station.panel;
  const auto show = [&](double noise_rms, const std::vector<standin::Object>& objects, int frames) {
    // The conditions are replaced before the frames are played, so each scene runs entirely under
    // its own noise.
    panel.set_conditions({.baseline_spread = 10, .noise_rms = noise_rms, .row_noise_rms = 3});
    play(studio, objects, frames);
  };
  // The baseline is taken before any noise is set.
  studio.start();
  // A pinch that merges, beside a resting finger and a weak one.
  show(4,
       {finger(10, 4).moving(0.05, 0.17), finger(10.4, 13).moving(0, -0.17), finger(25, 6),
        finger(21, 15, 170)},
       24);
  EXPECT_GE(studio.touches().size(), 2u);
  show(4, {finger(12.2, 0.4).moving(2.8, 0.7), finger(3, 19).moving(0.1, -0.13)}, 12);
  show(25, {finger(16, 6).moving(-0.21, 0.33), finger(18.3, 7).moving(-0.1, 0.3)}, 20);
}

TEST_P(TouchScenario, GesturesUnderNoiseWithTheTemplates) {
  Station station(GetParam(), wide_board, {.touch_source = all_stages + templates});
  Studio studio(station);
  play_gestures_under_noise(studio);
  // The whole sequence goes into one digest, so altering a gesture, a noise level or a frame count
  // in the shared script can upset both tests that play it.
  EXPECT_TRUE(Digest(studio).is_as_recorded());
}

TEST_P(TouchScenario, GesturesUnderNoiseWithTheNetworks) {
  Station station(GetParam(), wide_board, {.touch_source = all_stages + networks});
  Studio studio(station);
  play_gestures_under_noise(studio);
  EXPECT_TRUE(Digest(studio).is_as_recorded());
}

}  // namespace
}  // namespace vexa::test
