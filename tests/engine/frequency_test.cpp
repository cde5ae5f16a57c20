// Changes of the scan frequency: by the host, for a gain scan, and away from noise.
#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using standin::finger;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

Report frequency_report(uint16_t frequency) { return {report::frequency, 1, frequency}; }

void set_frequency(Rig& rig, uint16_t frequency) {
  EXPECT_THAT(rig.ask(command::set_frequency, {frequency}), IsEmpty());
  rig.step();
  rig.take_baseline();
}

int energy_of_a_finger(Rig& rig) {
  rig.panel.place({finger(6, 6, 700)});
  rig.step(2);
  const int energy = rig.touches().at(0).energy;
  rig.panel.lift();
  rig.step(2);
  return energy;
}

using Frequency = EngineTest;
VEXA_TEST_ENGINES(Frequency, tessell, tessell2, tessell4);

TEST_P(Frequency, TheHostMaySetAnyInTheRange) {
  Rig rig(kind());
  rig.start();
  for (const uint16_t frequency : {kind().lowest_frequency, 500, 501, 1000, 2000, 2001, 4000}) {
    set_frequency(rig, frequency);
    EXPECT_NEAR(rig.chip.frequency(), frequency, 3);
    EXPECT_THAT(rig.ask(command::get_frequency), ElementsAre(frequency_report(frequency)));
  }
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Frequency, AChangeWaitsForTheLift) {
  Rig rig(kind());
  rig.start();
  rig.panel.place({finger(6, 6)});
  set_frequency(rig, 3000);
  EXPECT_NEAR(rig.chip.frequency(), 1500, 2);
  rig.panel.lift();
  rig.step();
  EXPECT_NEAR(rig.chip.frequency(), 3000, 3);
}

TEST(SecondFrequency, BelowTheCalibratedRangeTakesTheLowestCode) {
  Rig rig(tessell4, test_config(tessell4).set("F2F1_Percentage", 10));
  rig.start();
  set_frequency(rig, 125);
  EXPECT_EQ(rig.chip.word(rig.chip.map().dco_control + 1) >> 3, 0);
}

using GainScan = EngineTest;
VEXA_TEST_ENGINES(GainScan, tessell2, tessell4);

TEST_P(GainScan, MovesToAConfigurationAndDropsThePixelGains) {
  const std::vector<int> weak_peaks(10 * 12, 500);
  Rig rig(kind(), test_config(kind())
                      .set_panel(10, 12)
                      .set_array("freq[0].signal_peaks", weak_peaks)
                      .set_array("freq[2].signal_peaks", weak_peaks));
  rig.start();
  const int normalised = energy_of_a_finger(rig);
  rig.take_reports();

  rig.ask(command::gain_scan, {3});
  rig.step(2);
  EXPECT_THAT(rig.take_packets(), IsEmpty());
  rig.ask(command::gain_scan, {2});
  rig.step(2);
  EXPECT_THAT(rig.take_reports(), ElementsAre(frequency_report(3300)));
  EXPECT_NEAR(rig.chip.frequency(), 3300, 3);
  EXPECT_THAT(rig.ask(command::get_config_index),
              ElementsAre(Report{report::config_index, 1, 0x0302}));
  EXPECT_NEAR(energy_of_a_finger(rig), normalised / 2, normalised / 20);
}

// The chip cannot be programmed with an empty configuration, so the engine stays on the one that
// it has, and comes up on that one again.
TEST_P(GainScan, OntoAnEmptyConfigurationLeavesTheOneInUse) {
  Rig rig(kind(), test_config(kind()).set("freq[2].frequency", 0));
  rig.start();
  rig.ask(command::gain_scan, {2});
  rig.step(2);
  EXPECT_THAT(rig.errors(), ElementsAre("Invalid frequency 0.0 kHz", "failed to add message (-1)"));
  EXPECT_THAT(rig.take_packets(), IsEmpty());
  EXPECT_THAT(rig.ask(command::get_config_index),
              ElementsAre(Report{report::config_index, 1, 0x0300}));
  EXPECT_THAT(rig.ask(command::get_frequency), ElementsAre(frequency_report(1500)));

  rig.chip.signal_reset();
  rig.step();
  rig.await_bring_ups(2);
  EXPECT_NEAR(rig.chip.frequency(), 1500, 2);
  rig.ask(command::reset);
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
}

void disturb(Rig& rig, std::initializer_list<int> frequencies) {
  standin::Conditions conditions = quiet_conditions();
  for (const int frequency : frequencies) conditions.interference.push_back({frequency, 300, 150});
  rig.panel.set_conditions(conditions);
}

TEST(Noise, MakesTheVX3310HopToTheQuietFrequency) {
  for (const bool frame_head : {true, false}) {
    Rig rig(tessell);
    rig.grants_frame_head = frame_head;
    rig.start();
    disturb(rig, {1500, 3300});
    ASSERT_TRUE(rig.step_until(report::frequency, 200));
    EXPECT_THAT(only(report::frequency, rig.take_reports()), ElementsAre(frequency_report(2400)));
    EXPECT_NEAR(rig.chip.frequency(), 2400, 3);

    rig.step(60);
    EXPECT_TRUE(finds_a_finger(rig));
    EXPECT_THAT(rig.errors(), IsEmpty());
  }
}

// A file loaded while the engine runs keeps its chip section from the engine when the chip could
// not be programmed with one of its configurations. The move goes to the configuration as it was.
TEST_P(Frequency, ALoadWhileRunningBringsNoConfigurationThatCannotBeUsed) {
  Rig rig(kind());
  rig.start();
  const auto spoilt = standin::Configuration(rig.config).set("freq[1].mutual_cycle", 0);
  spoilt.install();
  ASSERT_EQ(rig.exports.load_config(spoilt.path().c_str()), 0);
  if (kind().has_gain_scan) {
    rig.ask(command::gain_scan, {1});
    rig.step(2);
  } else {
    disturb(rig, {1500, 3300});
    ASSERT_TRUE(rig.step_until(report::frequency, 200));
  }
  EXPECT_THAT(only(report::frequency, rig.take_reports()), ElementsAre(frequency_report(2400)));
  EXPECT_NEAR(rig.chip.frequency(), 2400, 3);
  EXPECT_THAT(rig.errors(),
              ElementsAre(HasSubstr("_freq_config[1].mutual_cycle (0) for frequency 2400!")));
  if (kind().heeds_reset_bit) {
    rig.chip.signal_reset();
    rig.step();
    rig.await_bring_ups(2);
    EXPECT_NEAR(rig.chip.frequency(), 2400, 3);
  }
}

// Nor one that changes the configuration in use into one that the chip cannot take. The file
// waits, whole, for the next reset.
TEST_P(Frequency, ALoadWhileRunningCannotSpoilTheConfigurationInUse) {
  if (!kind().heeds_reset_bit) GTEST_SKIP() << "the VX3310 keeps its words for such a frequency";
  struct Case {
    const char* setting;
    int value;
    const char* error;
  };
  std::vector<Case> cases = {{"freq[0].frequency", 4100, "Invalid frequency 410.0 kHz"},
                             {"freq[0].frequency", 0, "Invalid frequency 0.0 kHz"}};
  if (kind().chip == standin::ChipKind::nr50) {
    cases.push_back({"F2F1_Percentage", 150, "Invalid F2F1_Percentage (150) for frequency 1500!"});
  }
  for (const Case& bad : cases) {
    SCOPED_TRACE(std::string(bad.setting) + " = " + std::to_string(bad.value));
    Rig rig(kind());
    rig.start();
    const auto spoilt = standin::Configuration(rig.config).set(bad.setting, bad.value);
    spoilt.install();
    ASSERT_EQ(rig.exports.load_config(spoilt.path().c_str()), 0);
    rig.chip.signal_reset();
    rig.step();
    rig.await_bring_ups(2);
    EXPECT_THAT(rig.errors(), ElementsAre(bad.error));
    EXPECT_NEAR(rig.chip.frequency(), 1500, 3);
  }
}

using FilteredNoise = EngineTest;
VEXA_TEST_ENGINES(FilteredNoise, tessell2, tessell4);

TEST_P(FilteredNoise, LeavesTheFrequencyAndStillShowsAFinger) {
  Rig rig(kind());
  rig.start();
  disturb(rig, {1500});
  rig.step(60);
  rig.take_reports();
  rig.panel.place({finger(12.4, 6.7)});
  rig.step(40);
  EXPECT_THAT(rig.take_packets(), IsEmpty());
  const int noise_level = only(report::touches, rig.take_reports()).at(0)[2] >> 4 & 0xF;
  EXPECT_GE(noise_level, 2);
  ASSERT_THAT(rig.touches(), testing::SizeIs(1));
  EXPECT_LT(distance(rig.touches()[0], rig.panel.objects()[0]), 0.5);
}

}  // namespace
}  // namespace vexa::test
