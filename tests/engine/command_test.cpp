// The host's commands, and the power states that they and the idle time-out lead to.
#include <algorithm>
#include <numeric>

#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using standin::finger;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Reports = std::vector<Report>;

const Reports refused{{report::refusal, 0}};
constexpr uint16_t idle = 1;
constexpr uint16_t active = 2;
constexpr uint16_t never_idle = 3;

Report mode_report(uint16_t mode) { return {report::operating_mode, 1, mode}; }
uint16_t frame_period(const Rig& rig) { return rig.chip.word(rig.chip.map().frame_period); }

using Commands = EngineTest;
VEXA_TEST_ENGINES(Commands, tessell, tessell2, tessell4);

TEST_P(Commands, WorkBeforeInit) {
  Rig rig(kind());
  EXPECT_EQ(rig.exports.check_compatibility(0x10000 + kind().generation, kind().engine_type), 0);
  EXPECT_EQ(rig.exports.check_compatibility(kind().generation + 1, kind().engine_type), -1);
  EXPECT_EQ(rig.exports.check_compatibility(kind().generation, kind().engine_type + 1), -1);
  for (const uint16_t id : Words{command::bridge_version, command::host_value, command::power_chip,
                                 command::get_version, command::get_config_path,
                                 command::get_config_status, command::take_new_baseline, 242}) {
    EXPECT_EQ(rig.send(id, {1, 2}), 0) << id;
  }
  EXPECT_EQ(rig.send(command::write_registers, {0x0100, 1, 5}), 0);
  EXPECT_EQ(rig.exports.interrupt(1), 0);
  EXPECT_EQ(rig.deliver(to_bytes({0x0800, 2, 0})), 0);
  EXPECT_EQ(rig.exports.init(nullptr, nullptr, nullptr, ""), -1);

  EXPECT_THAT(rig.record(), IsEmpty());
  EXPECT_EQ(rig.exports.load_config(rig.config.path().c_str()), 0);
  EXPECT_THAT(rig.record(), SizeIs(kind().record_words));
  rig.start();
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Commands, QueriesAreAnswered) {
  Rig rig(kind(), test_config(kind()).set("DefaultScanFrequency", 2400));
  rig.start();
  const uint16_t chip = rig.chip.map().chip_id << 8 | kind().generation;
  const uint16_t engine_type = kind().engine_type;
  const std::pair<uint16_t, Report> replies[] = {
      {command::get_identity, {report::identity, 6, 0, 0, 0, 0, 0, 0}},
      {command::get_report_mode, {report::report_mode, 1, 1}},
      {command::get_operating_mode, mode_report(active)},
      {command::get_version, {report::version, 3, kind().version, chip, engine_type}},
      {command::get_frequency, {report::frequency, 1, 2400}},
      {command::get_config_index, {report::config_index, 1, 0x0301}},
      {command::get_config_status, {report::config_status, 1, 0x1F10}},
  };
  for (const auto& [id, reply] : replies) EXPECT_THAT(rig.ask(id), ElementsAre(reply));

  const std::string path = rig.config.path();
  Report path_reply = to_words(wire_bytes(std::span(path)));
  path_reply.insert(path_reply.begin(), {report::config_path, uint16_t(path_reply.size())});
  EXPECT_THAT(rig.ask(command::get_config_path), ElementsAre(path_reply));

  rig.deliver(to_bytes({0x00E9, 0}));
  EXPECT_THAT(rig.take_reports(), ElementsAre(Report{report::config_status, 1, 0x1F10}));
}

TEST_P(Commands, MalformedPacketsAreInvalid) {
  Rig rig(kind());
  rig.start();
  const uint8_t packet[] = {command::get_version, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  for (const int length : {-2, 0, 1, 3, 4, 6, 7, 10}) {
    EXPECT_EQ(rig.exports.ctrl(packet, length), -1) << length;
  }
  for (const int length : {2, 8}) EXPECT_EQ(rig.exports.ctrl(packet, length), 0) << length;
  rig.settle();
  EXPECT_THAT(rig.take_reports(), SizeIs(2));
}

TEST_P(Commands, UnknownOrIncompleteOnesAreRefusedAndChangeNothing) {
  Rig rig(kind());
  rig.start();
  for (const uint16_t id :
       Words{7, 9, 238, 0x1008, command::set_report_mode, command::set_debug_stage,
             command::set_operating_mode, command::set_sensitivity, command::set_frame_rates,
             command::set_baseline_mode, command::set_frequency, command::set_track_limit,
             command::set_movement_threshold, command::gain_scan, command::set_idle_timeout,
             command::set_water_rejection, command::full_tuning, command::tuning,
             command::power_chip}) {
    EXPECT_EQ(rig.ask(id), refused) << id;
  }
  const std::pair<uint16_t, Words> out_of_range[] = {
      {command::set_operating_mode, {4}},
      {command::set_frequency, {uint16_t(kind().lowest_frequency - 1)}},
      {command::set_frequency, {4001}},
      {command::tuning, {0xFF, 2000, 8, 3}},
      {command::tuning, {0xCA, 2000, 8, 3, 1, 500, 0}},
      {command::power_chip, {0x0121}},
  };
  for (const auto& [id, words] : out_of_range) EXPECT_EQ(rig.ask(id, words), refused) << id;
  for (const uint16_t id :
       Words{68, 80, 81, 216, command::bridge_version, command::drive_test, command::pixel_test}) {
    EXPECT_THAT(rig.ask(id), IsEmpty()) << id;
  }
  // Test requests that miss their conditions are dropped without a word.
  const std::pair<uint16_t, Words> dropped[] = {
      {command::drive_offset, {0}},         {command::drive_test, {3, 0x5555, 1}},
      {command::sense_offset, {3, 0}},      {command::pixel_offset, {0}},
      {command::single_sense_test, {2, 0}}, {command::single_sense_test, {2, 0, 0, 0, 0}},
  };
  for (const auto& [id, words] : dropped) EXPECT_THAT(rig.ask(id, words), IsEmpty()) << id;
  for (const uint16_t level : {0, 1, 3000, 0xFFFF}) {
    EXPECT_THAT(rig.ask(command::set_sensitivity, {level}), IsEmpty()) << level;
  }
  EXPECT_EQ(rig.ask(command::host_value, {1}),
            kind().chip == standin::ChipKind::vx3310 ? refused : Reports());

  EXPECT_TRUE(finds_a_finger(rig));
  EXPECT_THAT(rig.take_packets(), IsEmpty());
}

TEST_P(Commands, ATestRequestIsDroppedWhileAnotherIsPending) {
  constexpr uint16_t drive_offset_result = 0x80E0;
  constexpr uint16_t drive_test_result = 0x80E1;
  Rig rig(kind());
  rig.start();
  // A new baseline comes first, so the request waits.
  rig.ask(command::take_new_baseline);
  rig.ask(command::drive_test, {3});
  EXPECT_THAT(rig.ask(command::drive_offset, {5}), IsEmpty());
  ASSERT_TRUE(rig.step_until(drive_test_result, 5));
  const Report result = only(drive_test_result, rig.take_reports()).at(0);
  EXPECT_THAT(Words(result.begin() + 2, result.begin() + 4), ElementsAre(3, 0xAAAA));
  EXPECT_FALSE(rig.step_until(drive_offset_result, 8));
}

TEST_P(Commands, TheReportModeChoosesFramesOrTouches) {
  Rig rig(kind());
  rig.start();
  rig.panel.place({finger(3, 4)});
  rig.ask(command::set_report_mode, {0});
  const size_t peak = 3 * rig.panel.cols() + 4;
  // The delta, and the map of labels.
  for (const auto& [stage, value] : {std::pair<uint16_t, int>{0, 1000}, {7, 1}}) {
    rig.ask(command::set_debug_stage, {stage});
    rig.step();
    const Reports reports = rig.take_reports();
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_EQ(reports[0][0], report::frame);
    EXPECT_THAT(pixels_of(reports[0]), SizeIs(rig.panel.rows() * rig.panel.cols()));
    EXPECT_NEAR(pixels_of(reports[0]).at(peak), value, value / 50);
  }

  rig.ask(command::set_report_mode, {2});
  EXPECT_THAT(rig.ask(command::get_report_mode), ElementsAre(Report{report::report_mode, 1, 2}));
  rig.step();
  EXPECT_EQ(rig.take_reports().at(0)[0], report::touches);
}

// The NR50's engine keeps all 16 bits of the threshold, the others the low 8.
TEST_P(Commands, TheMovementThresholdSilencesARestingFinger) {
  const bool keeps_16_bits = kind().chip == standin::ChipKind::nr50;
  Rig rig(kind());
  rig.start();
  rig.ask(command::set_movement_threshold, {0xFF64});  // or 100
  rig.panel.place({finger(5, 5)});
  rig.step(10);
  rig.take_reports();
  rig.step(10);
  EXPECT_THAT(rig.take_reports(), IsEmpty());
  rig.panel.place({finger(7, 5)});
  rig.step();
  EXPECT_THAT(rig.take_reports(), SizeIs(keeps_16_bits ? 0 : 1));
  rig.panel.place({});
  rig.step();
  EXPECT_THAT(rig.take_reports(), SizeIs(1));
}

TEST_P(Commands, TheTrackLimitDecidesWhetherAFingerThatJumpsKeepsItsId) {
  for (const auto& [limit, id] : {std::pair<uint16_t, int>{2000, 0}, {10, 1}}) {
    Rig rig(kind());
    rig.start();
    rig.panel.place({finger(5, 5)});
    rig.step(10);
    rig.ask(command::set_track_limit, {limit});
    rig.panel.place({finger(7, 5)});
    rig.step(4);
    EXPECT_EQ(rig.touches().at(0).id, id) << limit;
  }
}

TEST_P(Commands, TheBaselineModeDecidesWhetherDriftIsFollowed) {
  constexpr uint16_t fixed = 1;
  constexpr uint16_t tracked = 3;
  Rig rig(kind());
  rig.start();
  rig.ask(command::set_report_mode, {0});
  standin::Conditions conditions = quiet_conditions();
  conditions.baseline += 40;
  rig.panel.set_conditions(conditions);
  const auto mean_delta_in = [&](uint16_t mode) {
    rig.ask(command::set_baseline_mode, {mode});
    rig.step(64);
    const std::vector<int16_t> pixels = pixels_of(rig.take_reports().back());
    return std::abs(std::accumulate(pixels.begin(), pixels.end(), 0.0) / pixels.size());
  };
  EXPECT_NEAR(mean_delta_in(fixed), 40, 3);
  EXPECT_LT(mean_delta_in(tracked), 30);
}

TEST_P(Commands, ANewBaselineAbsorbsWhatLiesOnThePanel) {
  Rig rig(kind());
  rig.start();
  rig.panel.place({finger(20, 5)});
  rig.step(2);
  EXPECT_THAT(rig.ask(command::take_new_baseline),
              ElementsAre(ElementsAre(report::new_baseline, 1, testing::Gt(0))));
  rig.take_baseline();
  EXPECT_THAT(rig.touches(), IsEmpty());
}

TEST_P(Commands, TheFrameRateReachesTheChip) {
  Rig rig(kind());
  rig.start();
  EXPECT_THAT(rig.ask(command::set_frame_rates, {0x1E3C}), IsEmpty());
  EXPECT_EQ(frame_period(rig), 0x8000 / 60);
  rig.ask(command::set_frame_rates, {0});
  EXPECT_EQ(frame_period(rig), 0);
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Commands, AnEngineThatIsSetIdleWakesWithTheNextFrame) {
  Rig rig(kind());
  rig.start();
  EXPECT_THAT(rig.ask(command::set_operating_mode, {idle}), IsEmpty());
  EXPECT_THAT(rig.take_packets(), IsEmpty());
  rig.step(2);
  EXPECT_THAT(rig.take_reports(), ElementsAre(mode_report(active)));
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Commands, TheIdleTimeOutRunsOnlyWhileUntouchedAndAllowed) {
  Rig rig(kind(), test_config(kind()).set("T_IdleOut", 0));
  ASSERT_EQ(rig.init(), 0);
  rig.step(2);
  rig.panel.place({finger(5, 5)});
  rig.step(10);
  rig.panel.lift();
  EXPECT_THAT(rig.ask(command::set_operating_mode, {never_idle}),
              ElementsAre(mode_report(never_idle)));
  rig.step(10);
  EXPECT_FALSE(rig.chip.idle());

  rig.ask(command::set_operating_mode, {active});
  rig.step(3);
  EXPECT_EQ(rig.chip.idle(), kind().has_idle_timeout);
}

// A single line test leaves the chip scanning once for each start, so every frame starts the next.
TEST_P(Commands, AfterASingleLineTestEachFrameStartsTheScanAgain) {
  Rig rig(kind());
  rig.start();
  rig.ask(command::sense_test, {2});
  rig.step(3);
  const std::vector<Report> reports = rig.take_reports();
  ASSERT_THAT(reports, SizeIs(2));
  EXPECT_EQ(reports[1][0], 0x80E3);
  rig.chip.take_writes();
  EXPECT_EQ(rig.step(3), 3);
  const uint16_t run_control = rig.chip.map().run_control;
  const std::vector<standin::RegisterWrite> writes = rig.chip.take_writes();
  EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                          [&](const auto& write) { return write.address == run_control; }),
            3);
  EXPECT_THAT(rig.take_reports(), IsEmpty());
}

class Idle : public EngineTest {
 protected:
  void SetUp() override {
    rig.start();
    rig.ask(command::set_idle_timeout, {0});
    rig.step(3);
    rig.ask(command::set_idle_timeout, {UINT16_MAX});
    ASSERT_THAT(rig.take_reports(), ElementsAre(mode_report(idle)));
  }

  Rig rig{kind()};
};
VEXA_TEST_ENGINES(Idle, tessell, tessell2);

TEST_P(Idle, EndsWithATouch) {
  EXPECT_EQ(rig.step(50), 0) << "the chip's reference frame is not what it measures";
  rig.ask(command::set_frame_rates, {0x1E3C});
  EXPECT_EQ(frame_period(rig), 0x8000 / 20);

  rig.panel.place({finger(15, 9, 1500)});
  EXPECT_EQ(rig.step(2), 2);
  EXPECT_THAT(rig.take_reports(), ElementsAre(mode_report(active)));
  EXPECT_EQ(frame_period(rig), 0x8000 / 60);

  // The frame that woke the engine became its baseline, finger and all.
  rig.panel.lift();
  rig.step(4);
  EXPECT_TRUE(finds(rig, {finger(15, 9)}));
}

TEST_P(Idle, EndsWithACommand) {
  EXPECT_THAT(rig.ask(command::set_operating_mode, {never_idle}),
              ElementsAre(mode_report(active), mode_report(never_idle)));
  EXPECT_FALSE(rig.chip.idle());
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Idle, EndsWithAManufacturingTest) {
  constexpr uint16_t sense_test_result = 0x80E3;
  EXPECT_THAT(rig.ask(command::sense_test, {2}), ElementsAre(mode_report(active)));
  EXPECT_FALSE(rig.chip.idle());
  EXPECT_TRUE(rig.step_until(sense_test_result, 5));
}

TEST_P(Idle, EndsWithARequestForABaseline) {
  EXPECT_THAT(rig.ask(command::take_new_baseline), ElementsAre(mode_report(active)));
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
}

}  // namespace
}  // namespace vexa::test
