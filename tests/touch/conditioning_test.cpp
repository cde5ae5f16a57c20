// Conditioning, through the exports: the captured stages against what truly lay on the panel.
#include <cmath>

#include "tests/touch/touch_fixture.h"

namespace vexa::test {

using namespace standin;

namespace {

using testing::Each;
using testing::ElementsAre;

const std::string unfiltered = "common_mode = 3 ";

// Compares with the signal of the chip's latest scan, so the delta must come from that same frame;
// after a further scan the two would not belong together.
double largest_error(const Values& delta, const TouchChip& chip) {
  double error = 0;
  for (size_t node = 0; node < delta.size(); ++node) {
    error = std::max(error, std::abs(delta[node] - chip.last_scan().signal[node]));
  }
  return error;
}

double error_after(TouchBench& bench, int frames) {
  return largest_error(bench.run(frames).image(stage::delta), bench.chip);
}

// The number of the first frame, of the next `limit`, whose delta is flat.
uint32_t first_flat_frame(TouchBench& bench, int limit) {
  // Zero means that no frame was flat within the limit. ABadBaselineRecovers relies on this.
  for (int frame = 0; frame < limit; ++frame) {
    const FrameReport report = bench.run();
    if (largest_error(report.image(stage::delta), bench.chip) < 1) return report.number;
  }
  return 0;
}

TEST(Conditioning, TheDeltaIsTrueUnderDriftAndCommonModeNoiseWithEachPattern) {
  for (int pattern = 0; pattern < 4; ++pattern) {
    TouchBench bench;
    bench.rig.capture(stage::raw_delta | stage::delta);
    bench.start("sensor_pattern = " + std::to_string(pattern));
    bench.panel.set_conditions({.baseline = 1000,
                                .baseline_spread = 20,
                                .drift = 1,
                                .row_noise_rms = 15,
                                .col_noise_rms = 15});
    bench.run(200);
    bench.panel.place({finger(10.3, 5.6), finger(20, 14)});
    const FrameReport report = bench.run(3);
    // The raw delta must be far off, or the small error of the finished delta would prove nothing
    // about the conditioning.
    EXPECT_GT(largest_error(report.image(stage::raw_delta), bench.chip), 50) << pattern;
    EXPECT_LT(largest_error(report.image(stage::delta), bench.chip), 15) << pattern;
    EXPECT_EQ(report.touches.size(), 2u);
  }
}

TEST(Conditioning, TheBaselineTracksFastAtFirstAndNotUnderAFingerOrWhenFrozen) {
  TouchBench bench;
  bench.start(unfiltered);
  const auto step_by = [&](int offset) {
    bench.panel.set_conditions({.baseline = 1000.0 + offset, .baseline_spread = 20});
    // Node 0 is a corner away from the fingers. Two frames are run because a baseline update made
    // in one frame shows in the delta of the next.
    return bench.run(2).image(stage::delta)[0];
  };
  // The first frame sees an error of 64 and moves the baseline by 16, so the second shows 48.
  EXPECT_EQ(step_by(64), 48) << "a young baseline takes a quarter of its error";
  step_by(0);
  bench.run(130);
  const int rest = bench.run().image(stage::delta)[0];
  // The remaining delta is subtracted from the step, so that the error starts at exactly 64
  // whatever the settling has left.
  EXPECT_EQ(step_by(64 - rest), 64) << "a settled one waits for an even frame";
  // 64 / 32 is 2, which leaves 62. That value is then the mark for the next checks: it must stay
  // put under a finger and while updates are off.
  EXPECT_EQ(bench.run().image(stage::delta)[0], 62) << "and takes 1/32";

  bench.panel.place({finger(20, 10)});
  EXPECT_EQ(bench.run(10).image(stage::delta)[0], 62);
  bench.panel.lift();
  bench.rig.text_command("enableBaselineUpdate 0");
  EXPECT_EQ(bench.run(10).image(stage::delta)[0], 62);
  bench.rig.text_command("enableBaselineUpdate 1");
  // At about 2 for every second frame, ten frames are enough to bring 62 below 58.
  EXPECT_LT(bench.run(10).image(stage::delta)[0], 58);
}

TEST(Conditioning, TheAdaptiveModeChangesItsLimitsOnAQuietPanel) {
  TouchBench bench;
  bench.rig.capture(stage::touch);
  bench.start(
      "baseline_mode = 1  hold 0x311 u16 = 5  fast_hold 0x317 u16 = 50 "
      "fast_threshold 0x312 i16 = 40 ");
  const auto is_present = [&](int strength) {
    bench.panel.place({finger(10, 5, strength)});
    // Only the touch stage is captured, so a frame without stages is one in which nothing was
    // found present.
    const bool present = !bench.run().stages.empty();
    bench.panel.lift();
    return present;
  };
  EXPECT_FALSE(is_present(90));
  // The quiet frames switch to the lower limits, under which a strength of 90 is enough. The
  // strong finger then counts as activity and ends that.
  bench.run(5);
  EXPECT_TRUE(is_present(90));
  EXPECT_TRUE(is_present(300));
  EXPECT_FALSE(is_present(90)) << "activity has brought the normal limits back";
}

TEST(Conditioning, TheDriftCheckFollowsThePanelWhileAFingerRests) {
  const std::string drift_check =
      "life 0x1701 u16 = 10  level 0x1702 u16 = 20  nodes 0x1703 u16 = 30  peak 0x1704 u16 = 300 "
      "activity 0x1705 u16 = 150  confirm 0x1706 u16 = 1  present_threshold = 200 "
      "drift 0x1700 flag = ";
  for (const int on : {0, 1}) {
    TouchBench bench;
    bench.start(unfiltered + drift_check + std::to_string(on));
    bench.panel.place({finger(4, 4)});
    bench.panel.set_conditions({.baseline = 940, .baseline_spread = 20});
    const Values delta = bench.run(120).image(stage::delta);
    // The panel has sunk by 60 since the baseline was taken. Without the check the delta stays at
    // -60 while the finger rests; with it, the delta comes back to about -20.
    EXPECT_NEAR(delta[bench.at(28, 15)], on ? -20 : -60, 12);
    // The finger's own 1000 less the 60 in both runs: the check must not absorb the finger into
    // the baseline.
    EXPECT_EQ(delta[bench.at(4, 4)], 940);
  }
}

TEST(Conditioning, ABadBaselineRecovers) {
  struct Case {
    const char* fault;
    std::string changes;
    Object in_baseline;
    double offset;
    uint32_t last_bad_frame;  // checks fall on every eighth
  };
  const std::string no_metric = "metric_margin = 30000 dip_level = -2000 ";
  const std::string blocks =
      "blocks 0x527 flag = 1  dip 0x528 i16 = -300  large 0x522 u16 = 100  small 0x523 u16 = 50 "
      "delay 0x526 u16 = 2 ";
  // A finger without strength, so that cases that need no object can be placed like the others.
  const Object nothing = finger(0, 0, 0);
  const Case cases[] = {
      {"a finger, pattern 0", "", finger(10, 5), 0, 24},
      {"a finger, pattern 1", "sensor_pattern = 1", finger(10, 5), 0, 24},
      {"a finger, pattern 2", "sensor_pattern = 2", finger(10, 5), 0, 24},
      {"a finger, pattern 3", "sensor_pattern = 3", finger(10, 5), 0, 24},
      {"a finger, by blocks", no_metric + blocks, finger(10, 5), 0, 16},
      {"sunk nodes", unfiltered, nothing, -120, 24},
      {"every node raised", unfiltered, nothing, 400, 8},
      {"a border dip, pattern 1", no_metric + "sensor_pattern = 1", finger(20, 0), 0, 61},
      {"a border dip, pattern 2", no_metric + "sensor_pattern = 2", finger(20, 0), 0, 61},
      {"a border dip, pattern 3",
       no_metric + "sensor_pattern = 3  metric_gap_high = 30000 "
                   "raised_nodes = 640",
       finger(31, 19), 0, 61},
      {"a border dip, pattern 0", no_metric, finger(20, 0), 0, UINT32_MAX},
  };
  for (const Case& each : cases) {
    TouchBench bench;
    bench.panel.place({each.in_baseline});
    bench.start(each.changes);
    // What lay on the panel during the start is in the baseline, so lifting it leaves a dip that
    // the library has to recognise as false.
    bench.panel.lift();
    bench.panel.set_conditions({.baseline = 1000 + each.offset, .baseline_spread = 20});
    // A first flat frame of 25 makes 24 the last bad one, which is the third check. If no frame is
    // flat, 0 - 1 wraps to UINT32_MAX, the value given for the case that does not recover within
    // 70 frames.
    EXPECT_EQ(first_flat_frame(bench, 70) - 1, each.last_bad_frame) << each.fault;
  }
}

TEST(Conditioning, TheHostOrANewFrequencyTakesANewBaseline) {
  TouchBench bench;
  bench.start("check_noise_limit = 0");
  bench.panel.place({finger(10, 5)});
  EXPECT_LT(error_after(bench, 1), 2);
  bench.rig.text_command("resetBaseline");
  // The frame that becomes the new baseline is itself reported as a large object, and only the one
  // after it has a delta.
  EXPECT_TRUE(bench.run().large_object);
  // The finger still lies there but is now in the baseline, so even its nodes read 0.
  EXPECT_THAT(bench.run().image(stage::delta), Each(0));

  bench.panel.lift();
  // The scan frequency changes just after the lift. Without a new baseline the absent finger would
  // show as a dip.
  bench.chip.obey(1, touch_scan);
  EXPECT_TRUE(bench.run().large_object);
  EXPECT_THAT(bench.run().image(stage::delta), Each(0));
}

TEST(Conditioning, EachFrequencyHasItsOwnGains) {
  TouchBench bench;
  bench.start(unfiltered +
              "gains 0x530 flag = 1  strength 0x51D u16 = 8  sets 0x51A struct = [ "
              "{ reference 0x531 i16 = 100  responses 0x532 i16 = [ 50 400 0 ] } "
              "{ reference = 0  responses = [ 50 ] } { reference = 300  responses = [ 100 ] } ]");
  const auto scaled_at = [&](uint32_t frequency) {
    bench.chip.obey(frequency, touch_scan);
    // The frame after a change of frequency goes into the baseline, so the 800 is added only to
    // the one that follows.
    bench.run();
    TouchFrame frame = bench.chip.next_frame();
    for (int column = 0; column < 3; ++column) frame.node(0, column) += 800;
    Values delta = bench.rig.process(frame).image(stage::delta);
    delta.resize(3);
    return delta;
  };
  // A strength of 8 halves the 800 to 400, and reference / response scales that: 100 / 50 gives
  // 800 and 100 / 400 gives 100. A response of 0 leaves the 400 as it is.
  EXPECT_THAT(scaled_at(0), ElementsAre(800, 100, 400));
  // A reference of 0 turns the scaling off for the whole set, but the halving remains.
  EXPECT_THAT(scaled_at(1), ElementsAre(400, 400, 400));
  // 300 / 100 triples the 400 in the first column; the others have no response given and stay at
  // 400. Frequency 10, beyond the last set, gives the same values.
  EXPECT_THAT(scaled_at(2), ElementsAre(1200, 400, 400));
  EXPECT_THAT(scaled_at(10), ElementsAre(1200, 400, 400)) << "there is no such set";
  bench.rig.text_command("disablePanelNormalization");
  EXPECT_THAT(scaled_at(10), ElementsAre(800, 800, 800));
  bench.rig.text_command("disablePanelNormalization 0");
  EXPECT_THAT(scaled_at(10), ElementsAre(1200, 400, 400));
}

TEST(Conditioning, APalmIsDroppedThenZeroedUntilWellAfterItHasGone) {
  TouchBench bench;
  bench.rig.capture(stage::touch);
  bench.start();
  // For each frame: dropped, zeroed or kept.
  const auto fates = [&](int frames) {
    std::string text;
    for (int frame = 0; frame < frames; ++frame) {
      const FrameReport report = bench.run();
      // No stage means the frame was dropped. The finger stays at (3, 3) throughout, so a zero
      // there means that its signal was blanked, and a value that it was kept.
      text += report.stages.empty() ? 'd' : report.image(stage::touch)[bench.at(3, 3)] ? 'k' : 'z';
      EXPECT_TRUE(text.back() == 'k' || report.touches.empty());
    }
    return text;
  };
  bench.panel.place({finger(3, 3), palm(20, 10)});
  EXPECT_EQ(fates(6), "dddzzz");
  bench.panel.place({finger(3, 3)});
  // Ten more frames are zeroed after the palm has gone, and only then does the finger come
  // through.
  EXPECT_EQ(fates(12), "zzzzzzzzzzkk");
}

TEST(Conditioning, WaterIsFlaggedAndOnlyTheFingerIsKeptOfAWetFrame) {
  TouchBench bench;
  bench.rig.capture(stage::ratio | stage::cleaned);
  bench.start();
  const Object drop = water(20, 10);
  bench.panel.place({drop});
  // Water has to be seen in four frames running before the flag goes up, and the flag needs as
  // many dry ones to fall.
  EXPECT_EQ(bench.run(3).state->moisture, 0);
  EXPECT_EQ(bench.run().state->moisture, 1);

  const Object splash = finger(20, 14, 900);
  const Object faint = finger(28, 3, 400);
  bench.panel.place({drop, splash, faint, finger(5, 5)});
  const FrameReport report = bench.run(8);
  const Values& cleaned = report.image(stage::cleaned);
  // Of the panel's 640 nodes only nine keep a value, those around the finger at (5, 5). The splash
  // and the faint finger are cleared along with the drop.
  EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), 0), 640 - 9);
  EXPECT_EQ(cleaned[bench.at(5, 5)], 1000);
  // The faint finger is still there in the ratio stage, so it was measured and then removed by the
  // cleaning.
  EXPECT_EQ(report.image(stage::ratio)[bench.at(28, 3)], 400);
  EXPECT_EQ(report.touches.size(), 1u);

  bench.panel.lift();
  EXPECT_EQ(bench.run(3).state->moisture, 1);
  EXPECT_EQ(bench.run().state->moisture, 0);

  bench.panel.place({drop, palm(6, 14)});
  EXPECT_EQ(bench.run(10).state->moisture, 0) << "beside a hand, a dip is no water";
}

TEST(Conditioning, BesideThreeTouchesItTakesAMostlyNegativeFrameToBeWet) {
  for (const int drops : {1, 6}) {
    TouchBench bench;
    bench.start(unfiltered + "moisture_touch_limit = 10");
    std::vector<Object> objects{finger(3, 3, 450), finger(3, 10, 450), finger(3, 16, 450)};
    bench.panel.place(objects);
    ASSERT_EQ(bench.run(8).touches.size(), 3u);
    for (int drop = 0; drop < drops; ++drop) {
      // Drops go in pairs at columns 5 and 14, in rows 12, 19 and 26, clear of the three fingers
      // in row 3.
      objects.push_back(water(12 + drop / 2 * 7, 5 + drop % 2 * 9));
    }
    bench.panel.place(objects);
    EXPECT_EQ(bench.run(6).state->moisture, drops > 1) << drops;
  }
}

TEST(Conditioning, AfterAnExcursionWaterIsNotJudgedForAWhile) {
  TouchBench bench;
  bench.start("check_noise_limit = 0");
  bench.panel.place({finger(5, 5, 3500)});
  bench.run();
  bench.panel.place({water(20, 10)});
  // Nine frames pass without judgement, then the usual three before the flag, which therefore
  // rises in the thirteenth.
  EXPECT_EQ(bench.run(9 + 3).state->moisture, 0);
  EXPECT_EQ(bench.run().state->moisture, 1);
}

// One node's filtered delta in each frame, or -1 where the frame was not processed. A signal of -1
// is a frame that gets lost.
std::vector<int> filtered(const std::string& library, int profile_noise, const std::string& changes,
                          const std::vector<int>& signals) {
  TouchBench bench(library);
  bench.rig.capture(stage::filtered);
  bench.start(unfiltered + "check_noise_limit = 0 " + changes);
  bench.chip.next_frame();  // a gap, so that every filter starts afresh
  std::vector<int> results;
  for (const int signal : signals) {
    TouchFrame frame = bench.chip.next_frame();
    // The frame has already been taken from the chip, so skipping it here leaves a gap in what the
    // library receives, and no entry in the results.
    if (signal < 0) continue;
    frame.node(10, 5) += signal;
    // Row 32 lies past the panel's last row, 31, so this does not disturb the image. It sets the
    // noise by which the library picks its filter level.
    frame.node(32, 7) += profile_noise;
    const FrameReport report = bench.rig.process(frame);
    results.push_back(report.stages.empty() ? -1 : report.image(stage::filtered)[bench.at(10, 5)]);
  }
  return results;
}

std::string filter_at_every_level(int frames, int shift) {
  // The same row at all four levels, so that a test's frames and shift hold whichever level the
  // noise selects.
  const std::string row =
      "{ frames = " + std::to_string(frames) + " shift = " + std::to_string(shift) + " } ";
  return "filters = [ " + row + row + row + row + "]";
}

TEST(TemporalFilter, ZNR50HAveragesEveryFrameWithThoseBeforeIt) {
  const auto run = [](int noise, int frames, int shift, const std::vector<int>& signals) {
    return filtered("ZNR50H", noise, filter_at_every_level(frames, shift), signals);
  };
  // At a noise of 30 nothing is filtered; 31 is the first value that brings a filter in.
  EXPECT_THAT(run(30, 2, 2, {400, 800}), ElementsAre(400, 800));
  // The mean covers up to four frames: 400 and 800 give 600, and the fifth frame drops the 400, so
  // that 800 to 2000 give 1400. Three frames come to 750, which is 2400 * 5 / 16.
  EXPECT_THAT(run(31, 4, 0, {400, 800, 1200, 1600, 2000}), ElementsAre(400, 600, 750, 1000, 1400));
  // The mean of 400 and 720 is 560. The output moves from 400 by a quarter of the difference, 160
  // / 4, to 440; one more shift makes it 160 / 8, and 420.
  EXPECT_THAT(run(120, 2, 2, {400, 720}), ElementsAre(400, 440));
  EXPECT_THAT(run(121, 2, 2, {400, 720}), ElementsAre(400, 420)) << "level 3 shifts by one more";
  // The lost frame clears the history, so 800 comes out unblended.
  EXPECT_THAT(run(31, 2, 2, {400, -1, 800, 800}), ElementsAre(400, 800, 800));
}

TEST(TemporalFilter, ZNR50SProcessesOneFrameOfEachBlock) {
  const auto run = [](int noise, int frames, int shift, const std::vector<int>& signals) {
    return filtered("ZNR50S", noise, filter_at_every_level(frames, shift), signals);
  };
  EXPECT_THAT(run(30, 4, 1, {400, 800}), ElementsAre(400, 800));
  // The first block's mean, 1000, has nothing before it to blend with. The second block's is 400,
  // and a shift of 1 goes half the way from 1000, to 700.
  EXPECT_THAT(run(121, 4, 1, {400, 800, 1200, 1600, 400, 400, 400, 400}),
              ElementsAre(-1, -1, -1, 1000, -1, -1, -1, 700));
  EXPECT_THAT(run(31, 3, 0, {400, 800, 1200}), ElementsAre(-1, -1, 750));
  // The gap discards the block that 400 had begun, and 800 and 1200 form a new one with a mean of
  // 1000.
  EXPECT_THAT(run(31, 2, 0, {400, -1, 800, 1200}), ElementsAre(-1, -1, 1000));
  // With a frame count of 0 no frame is held back, and only the shift acts: 400 + (800 - 400) / 2
  // is 600.
  EXPECT_THAT(run(31, 0, 1, {400, 800}), ElementsAre(400, 600));
}

}  // namespace
}  // namespace vexa::test
