// What a tuning application does with an engine, through the bridge. tests/engine/ has the details.
#include "tests/toolkit/digest.h"
#include "tests/toolkit/studio_test.h"

namespace vexa::test {
namespace {

using standin::ChipKind;
using standin::finger;
using standin::Station;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr int frames_and_touches = 3;  // a report mode

using EngineScenario = StudioTest;
VEXA_TEST_LIBRARIES(EngineScenario, engines);

TEST_P(EngineScenario, FingersSwipesAPalmWaterAndNoise) {
  // The interval puts a second frequency scan, which goes by the clock, out of reach.
  Station station(GetParam(), plain_board,
                  {.engine_settings = {{"TouchRptMode", frames_and_touches},
                                       {"water_rejection", 1},
                                       {"default_freq_hopping_interval", 250}}});
  Studio studio(station);
  Digest digest(studio);
  standin::Conditions conditions{.baseline_spread = 10, .drift = 0.1, .noise_rms = 4};
  station.panel.set_conditions(conditions);
  studio.start();

  std::vector<standin::Object> fingers;
  for (int index = 0; index < (GetParam().engine == ChipKind::nr50 ? 10 : 5); ++index) {
    fingers.push_back(finger(3.2 + 5.6 * (index % 5), 4.7 + 9.6 * (index / 5)));
  }
  EXPECT_TRUE(finds(studio, fingers));
  play(studio, {finger(9.4, 3).moving(2.9, 0.7)}, 12);
  play(studio, {finger(20, 15.2).moving(-0.9, -2.6)}, 9);
  play(studio, {standin::palm(9, 8), finger(24, 14)}, 6);
  play(studio, {standin::water(20, 6), finger(6, 14).moving(0.4, 0)}, 6);
  play(studio, {}, 8);

  conditions.interference = {{1500, 300, 150}, {3300, 300, 150}};
  station.panel.set_conditions(conditions);
  play(studio, {}, 70);
  play(studio, {finger(12.4, 6.7).moving(0.2, 0.1)}, 12);
  EXPECT_EQ(studio.touches().size(), 1u);
  // Only this one hops; the others filter.
  EXPECT_NEAR(station.engine_chip().frequency(),
              GetParam().engine == ChipKind::vx3310 ? 2400 : 1500, 3);

  EXPECT_THAT(studio.errors(), IsEmpty());
  EXPECT_TRUE(digest.is_as_recorded());
}

TEST_P(EngineScenario, TheChipGoesIdleAndATouchWakesIt) {
  Station station(GetParam(), plain_board);
  Studio studio(station);
  studio.start();
  studio.ask(command::set_idle_timeout, {0});
  studio.step(3);
  studio.ask(command::set_idle_timeout, {UINT16_MAX});
  EXPECT_EQ(station.engine_chip().idle(), GetParam().engine != ChipKind::nr50);

  play(studio, {finger(15, 9, 1500)}, 2);
  EXPECT_FALSE(station.engine_chip().idle());
  play(studio, {}, 4);
  EXPECT_TRUE(finds_a_finger(studio));
}

TEST_P(EngineScenario, AnImportIsSavedAndTakesEffectWithAReset) {
  constexpr size_t max_finger_word = 7;
  const std::vector fingers{finger(5, 5), finger(15, 12), finger(24, 6)};
  Station station(GetParam(), plain_board);
  Studio studio(station);
  studio.start();
  std::vector<uint32_t> record = studio.importable_record();
  record.at(max_finger_word) = 2;
  ASSERT_EQ(studio.import(record), 0);

  studio.reset();
  studio.take_baseline();
  play(studio, fingers, 4);
  EXPECT_EQ(studio.touches().size(), 2u);

  studio.bridge.emplace();
  studio.connect();
  EXPECT_TRUE(studio.importable_record() == record);
  EXPECT_THAT(studio.errors(), IsEmpty());
}

TEST_P(EngineScenario, TheFullSelfTestByInterruptFindsABadPixel) {
  constexpr uint16_t summary_words = 9;
  Station station(GetParam(), interrupt_board);
  Studio studio(station);
  Digest digest(studio);
  studio.start();
  station.engine_chip().set_defects({.bad_pixel_row = 4, .bad_pixel_col = 3});
  studio.ask(command::full_self_test);

  Words verdicts;
  for (int frame = 0; frame < 200 && verdicts.size() < 3; ++frame) {
    studio.step();
    for (const Report& report : digest.take_reports()) {
      if (report[1] == summary_words) verdicts.push_back(report[2]);
    }
  }
  EXPECT_THAT(verdicts, ElementsAre(0x0101, 0x0201, 0x0302));
  EXPECT_TRUE(digest.is_as_recorded());

  studio.reset();
  studio.take_baseline();
  EXPECT_TRUE(finds_a_finger(studio));
  EXPECT_THAT(studio.errors(), IsEmpty());
}

TEST_P(EngineScenario, ATuningByInterruptFindsTheChipsPhases) {
  constexpr uint16_t all_sweeps = 0xFF;
  const Report tx_result{0x02CC, 4, 31, 2, 17, 0};
  const Report offset_phase_result{0x02CF, 2, 15, 3};
  Station station(GetParam(), interrupt_board);
  Studio studio(station);
  Digest digest(studio);
  studio.start();
  standin::Chip& chip = station.engine_chip();
  chip.set_optimum({.tx_phases = {31, 2, 17, 0}, .offset_phases = {15, 3}});

  studio.ask(command::tuning, {all_sweeps, 2500, 16, 2, 1});
  studio.step();
  for (int frame = 0; frame < 1000 && chip.word(chip.map().scan_mode) != 1; ++frame) studio.step();
  std::vector<Report> results = digest.take_reports();
  std::erase_if(results, [](const Report& report) { return report[0] >> 8 != 2; });
  EXPECT_THAT(results, testing::IsSupersetOf({tx_result, offset_phase_result}));
  EXPECT_THAT(studio.errors(), IsEmpty());
  EXPECT_TRUE(digest.is_as_recorded());
}

}  // namespace
}  // namespace vexa::test
