// The frequency search of ZNR50H.
#include "tests/touch/search_loop.h"

namespace vexa::touch {
namespace {

TEST(FrequencySearch, SettlesOnTheQuietFrequency) {
  SearchLoop loop;
  loop.panel.set_conditions({.noise_rms = 2, .interference = {{0, 2, 80}, {3, 1, 60}}});
  // All four frequencies are measured before the choice. Frequency 2 is the one without
  // interference, and the search ends there.
  EXPECT_EQ(loop.run(7), "n0n1n2n3t2..");
  EXPECT_EQ(loop.search().running, 0);

  loop.panel.lift();
  loop.run(40);
  loop.panel.place({standin::finger(20, 12)});
  EXPECT_EQ(loop.run(20), std::string(20, '.'));
  EXPECT_EQ(loop.output().slots[0].entry_count, 1);
}

TEST(FrequencySearch, StartsOnlyWhenEnabledTouchedAndNoisy) {
  SearchLoop disabled("search = 0");
  disabled.noise = {200};
  EXPECT_EQ(disabled.run(2), "..");

  SearchLoop loop("candidate_count = 3  range_step = 2  early_stop 0x10026 u16 = 20");
  // 59 is just too little to start a search, and 60 starts one only with a finger down. Of the
  // candidates from 2 on, 20 does not stop the search early but 19 does, so 4 is never measured.
  loop.noise = {59, 0, 20, 19, 0};
  EXPECT_EQ(loop.run(2), "..");
  loop.noise[0] = 60;
  loop.panel.lift();
  EXPECT_EQ(loop.run(2), "..");
  loop.panel.place({standin::finger(10, 5)});
  EXPECT_EQ(loop.run(3), "n2n3t3");
}

TEST(FrequencySearch, MeasuresItsRangeUnlessACandidateIsQuietEnough) {
  const struct {
    int16_t first_noise;
    const char* requests;
  } cases[] = {{30, "n2n3n4t2."}, {19, "n2t2..."}};
  for (const auto& each : cases) {
    SearchLoop loop("candidate_count = 3  range_step = 2  early_stop 0x10026 u16 = 20");
    loop.noise = {100, 0, each.first_noise, 40, 35};
    EXPECT_EQ(loop.run(5), each.requests) << each.first_noise;
  }
}

TEST(FrequencySearch, EveryTenthWrongFrameRepeatsTheRequest) {
  SearchLoop loop;
  loop.obedient = false;
  loop.chip.obey(0, standin::noise_scan);
  EXPECT_EQ(loop.run(10), ".........t0");
  loop.chip.obey(0, standin::touch_scan);
  loop.noise = {100};
  // The chip keeps sending touch scans, so the request for a noise scan stays open: nine silent
  // frames follow it, and the tenth repeats it.
  EXPECT_EQ(loop.run(21), "n0.........n0.........n0");
}

TEST(FrequencySearch, SearchesAgainOnlyAfterTheIntervalOrWhenTheNoiseGrows) {
  SearchLoop loop("retrigger_ms = 100");  // twelve frames
  loop.noise = {100, 150, 150, 150};
  // The second search starts twelve frames after the first. The two steps below come before the
  // next interval is over, so it is the growth from 100 to 150 that starts the third.
  EXPECT_EQ(loop.run(18), "n0n1n2n3t0.......n0n1n2n3t0.");
  loop.noise[0] = 149;
  EXPECT_EQ(loop.run(1), ".");
  loop.noise[0] = 150;
  EXPECT_EQ(loop.run(1), "n0");
}

TEST(FrequencySearch, GoesOnFromAReplayedState) {
  using standin::tagged;
  using standin::words;
  const auto request_after = [](uint32_t target_noise, uint32_t state) {
    SearchLoop loop;
    // The search settles on frequency 0 with a noise of 100. A replayed target of 51 would need
    // 101 to start another one, while a target of 50 needs just the 100 that is there.
    loop.noise = {100, 150, 150, 150};
    loop.run(7);
    loop.replay = standin::joined({tagged(0xFFFF0000, words({500, target_noise, state})),
                                   tagged(0xFFFF0001, {0, 0, 1, 0, 0, 0, 50, 0})});
    return loop.run(1);
  };
  EXPECT_EQ(request_after(51, 0), ".");
  EXPECT_EQ(request_after(50, 0), "n0") << "the noise is a margin of 50 above the target's";
  EXPECT_EQ(request_after(51, 4), ".") << "the running word is not the state";
}

TEST(FrequencySearch, AReplayedStatusNeitherStartsNorAbandonsASearch) {
  const auto status = [](uint32_t running) {
    return standin::tagged(0xFFFF0000, standin::words({100, 100, running}));
  };
  SearchLoop disabled("search = 0");
  disabled.replay = status(4);
  EXPECT_EQ(disabled.run(3), "...");

  SearchLoop loop;
  loop.noise = {100, 150, 150, 150};
  EXPECT_EQ(loop.run(2), "n0n1");
  // Two frequencies are done at this point. The replayed 0 must not end the search, which goes on
  // with the remaining two.
  loop.replay = status(0);
  EXPECT_EQ(loop.run(3), "n2n3t0");
}

TEST(FrequencySearch, HoldsTheReportsUntilThreeGoodFramesOrABarePanel) {
  for (const bool lift : {false, true}) {
    SearchLoop loop(verifying);
    loop.noise = {100, 90, 10, 90};
    // Frequency 2 is the quietest, but the touch scans return to 0 first and the reports are held.
    // A noise of 80 counts as good and 100 does not, so the move to 2 comes with the third good
    // frame, or at once on a bare panel.
    EXPECT_EQ(loop.run(8), "n0n1n2n3t0hhh");
    EXPECT_TRUE(loop.output().slots[0].large_object);
    EXPECT_EQ(loop.output().slots[0].entry_count, 0);
    if (lift) {
      loop.panel.lift();
    } else {
      loop.noise[0] = 80;
      EXPECT_EQ(loop.run(2), "hh");
    }
    EXPECT_EQ(loop.run(3), "t2..");
  }
}

TEST(FrequencySearch, ADoubtfulResultIsMeasuredAgainInAnotherOrder) {
  const auto second_search = [](const std::string& changes) {
    SearchLoop loop(doubting + changes);
    loop.noise = {100, 90, 90, 90};
    loop.run(1);
    // The request for n0 is already out, so frequency 0 is measured at 10, which is low enough to
    // be doubted. The later 70 is more than 50 above it and starts the second search, where
    // frequency 0 wins with 70 against the earlier 90 of frequency 1.
    loop.noise[0] = 10;
    EXPECT_EQ(loop.run(5), "n1n2n3t0.");
    loop.noise = {70, 5, 80, 80};
    return loop.run(5);
  };
  EXPECT_EQ(second_search(""), "n3n2n1n0t0") << "frequency 1 competes with its worse measurement";

  std::string shuffled = second_search("shuffle = 0");
  EXPECT_THAT(shuffled, testing::AllOf(testing::EndsWith("t1"), testing::Ne("n3n2n1n0t1")));
  std::sort(shuffled.begin(), shuffled.end());
  // Sorted, the requests show four noise scans, one for each frequency, and one touch scan of
  // frequency 1.
  EXPECT_EQ(shuffled, "01123nnnnt");
}

TEST(FrequencySearch, MovesToTheNextRangeAndProbesItsWayBack) {
  SearchLoop loop(
      "candidate_count = 2  range_count = 2  move 0x10021 u32 = 70  probe 0x10030 flag = 1 "
      "quiet_probe 0x10029 u16 = 20  retrigger_ms = 100");
  loop.noise = {100, 70};
  // The best of the first range measures 70, which is not below the limit for a move, so the touch
  // scans go to the second range.
  EXPECT_EQ(loop.run(3), "n0n1t3");
  loop.panel.lift();
  loop.run(2);
  loop.panel.place({standin::finger(10, 5)});
  EXPECT_EQ(loop.run(59), std::string(59, '.')) << "the history has to fill";
  EXPECT_EQ(loop.run(12), "n0t3..........");
  loop.noise[0] = 19;
  EXPECT_EQ(loop.run(1), "n0");
  // The chip is put back to touch scans on frequency 3, so the probe of frequency 0 goes
  // unanswered until it is requested again.
  loop.chip.obey(3, standin::touch_scan);
  std::string requests;
  for (int frame = 0; frame < 10; ++frame) {
    requests += loop.run(1);
    EXPECT_EQ(loop.output().slots[0].entry_count, 1) << "the touch goes on while the probe waits";
  }
  EXPECT_EQ(requests, ".........n0");
  EXPECT_EQ(loop.run(4), "t3t0..");
  EXPECT_FALSE(loop.search().moved);
}

}  // namespace
}  // namespace vexa::touch
