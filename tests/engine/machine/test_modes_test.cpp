// The manufacturing tests, through the exports.

#include "common/fixed_point.h"
#include "tests/engine/machine/measurement_rig.h"

namespace vexa::test {
namespace {

using standin::ChipKind;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint16_t self_test_report = 0x0170;
constexpr uint16_t pixel_grid_report = 0x0171;
constexpr int pixel_count = panel_rows * panel_cols;
constexpr int coupling = static_cast<int>(standin::nominal_coupling);

using TestModes = EngineTest;
VEXA_TEST_ENGINES(TestModes, tessell, tessell2, tessell4);

auto near(int value) { return testing::AllOf(testing::Gt(value - 30), testing::Lt(value + 30)); }

bool is_summary(const Report& report) {
  return (report[0] == self_test_report || report[0] == pixel_grid_report) && report[1] == 9;
}

// Steps until the next summary, and keeps the reports before it.
Report next_summary(Rig& rig, std::vector<Report>& others) {
  for (int frame = 0; frame < 50; ++frame) {
    rig.step();
    for (const Report& report : rig.take_reports()) {
      if (is_summary(report)) return report;
      others.push_back(report);
    }
  }
  throw std::runtime_error("no summary came");
}

Report progress(uint16_t test, int step) {
  return {self_test_report, 2, low16(test << 8), low16(step << 8 | 20)};
}

TEST_P(TestModes, TheSelfTestPassesASoundPanelAndIsNotHijackedByASingleTest) {
  Rig rig(kind(), small_config(kind()));
  rig.start();
  rig.ask(command::full_self_test);
  rig.step(3);
  rig.ask(command::sense_test, {2});

  std::vector<Report> others;
  const Report drive = next_summary(rig, others);
  const Report sense = next_summary(rig, others);
  const Report pixel = next_summary(rig, others);
  EXPECT_THAT((Words{drive[2], sense[2], pixel[2]}), ElementsAre(0x0101, 0x0201, 0x0301));
  EXPECT_THAT(drive[5], near(coupling / 2));
  EXPECT_THAT(sense[5], near(coupling));
  EXPECT_EQ(pixel[0], kind().chip == ChipKind::vx3310 ? self_test_report : pixel_grid_report);

  std::vector<Report> expected;
  for (int step = 1; step <= 20; ++step) expected.push_back(progress(1, step));
  expected.insert(expected.end(), {progress(3, 1), progress(3, 11)});
  EXPECT_EQ(others, expected);
  rig.await_bring_ups(2);
  EXPECT_THAT(rig.errors(), IsEmpty());
}

TEST_P(TestModes, EachSummaryFailsItsDefect) {
  Rig rig(kind(), small_config(kind()));
  rig.start();
  rig.ask(command::full_self_test);

  std::vector<Report> others;
  rig.chip.set_defects({.open_drive_line = 9});
  const Report drive = next_summary(rig, others);
  rig.chip.set_defects({.open_sense_line = 5});
  const Report sense = next_summary(rig, others);
  rig.chip.set_defects({.bad_pixel_row = 4, .bad_pixel_col = 3});
  const Report pixel = next_summary(rig, others);

  EXPECT_THAT((Words{drive[2], sense[2], pixel[2]}), ElementsAre(0x0102, 0x0202, 0x0302));
  EXPECT_THAT((std::array{wrap16(drive[3]), wrap16(sense[3])}), Each(near(0)));
}

TEST_P(TestModes, ASelfTestDuringAnotherTestStartsAfreshOrIsRefused) {
  Rig rig(kind(), small_config(kind()));
  rig.start();
  rig.ask(command::single_drive_test);
  rig.step(4);
  rig.take_reports();

  rig.ask(command::full_self_test);
  rig.step(3);
  if (kind().chip == ChipKind::vx3310) {
    EXPECT_THAT(rig.errors(), ElementsAre("Busy processing another test/tuning request!"));
    EXPECT_THAT(ids_of(rig.take_reports()), Each(report::frame));
    return;
  }
  EXPECT_THAT(rig.take_reports(), ElementsAre(progress(1, 1), progress(1, 2)));
  rig.ask(command::full_self_test);
  rig.step();
  EXPECT_THAT(rig.take_reports(), ElementsAre(progress(1, 1)));
  EXPECT_EQ(rig.chip.word(rig.chip.map().sequence.address), 0) << "the drive is off";
}

// A second self test would start on the set-up of the first one's drive pass.
TEST(SelfTest3310, RefusesASecondRequestAndGoesOn) {
  Rig rig(tessell, small_config(tessell));
  rig.start();
  rig.ask(command::full_self_test);
  rig.step(5);
  EXPECT_THAT(rig.ask(command::full_self_test), IsEmpty());
  EXPECT_THAT(rig.errors(), ElementsAre("Busy processing another test/tuning request!"));

  std::vector<Report> others;
  EXPECT_EQ(next_summary(rig, others)[2], 0x0101);
  std::vector<Report> expected;
  for (int step = 1; step <= 20; ++step) expected.push_back(progress(1, step));
  EXPECT_EQ(others, expected);
}

TEST_P(TestModes, ASingleLinePassReportsItsFramesAndTheirAverage) {
  const struct {
    uint16_t command;
    Words words;
    uint16_t result_id;
    uint16_t pattern;
    int level;
  } passes[] = {
      {command::sense_offset, {3}, 0x80E2, 0, 0},
      {command::sense_test, {3}, 0x80E3, 0, coupling},
      {command::drive_offset, {3}, 0x80E0, 0, 0},
      {command::drive_test, {3}, 0x80E1, 0xAAAA, coupling / 2},
      {command::drive_test, {3, 0x5555}, 0x80E1, 0x5555, -coupling / 2},
      {command::drive_offset, {1}, 0x80E0, 0, 0},
  };
  const int frame_sign = kind().chip == ChipKind::nr50 ? -1 : 1;
  Rig rig(kind(), small_config(kind()));
  rig.start();

  for (const auto& pass : passes) {
    SCOPED_TRACE(pass.result_id);
    const int frames = pass.words[0];
    rig.ask(pass.command, pass.words);
    rig.step();                           // sets the pass up
    deliver_frame(rig, pixel_count - 1);  // too short to count
    rig.step(frames);
    const std::vector<Report> reports = rig.take_reports();
    Words expected(frames - 1, report::frame);
    expected.push_back(pass.result_id);
    ASSERT_EQ(ids_of(reports), expected);
    if (frames > 1) {
      EXPECT_THAT(pixels_of(reports[frames - 2]), Each(near(frame_sign * pass.level)));
    }
    EXPECT_THAT(pixels_of(reports.back()), Each(near(pass.level)));
    EXPECT_THAT(Words(reports.back().begin() + 1, reports.back().begin() + 4),
                ElementsAre(pixel_count + 2, frames, pass.pattern));
    const Words end = rig.take_packets().back();
    EXPECT_TRUE((end[0] == 0x00F8 || end[0] == 0x00F9) && end[2] == 0) << "the board is told";
  }
}

TEST_P(TestModes, ASinglePixelPassEndsWithTheAverage) {
  Rig rig(kind(), small_config(kind()));
  rig.start();
  rig.ask(command::pixel_test, {2});
  rig.step(2);
  rig.panel.set_conditions({.baseline = 400});
  rig.step();

  std::vector<Report> reports = rig.take_reports();
  ASSERT_GE(reports.size(), 3u);
  EXPECT_THAT(reports[0], ElementsAre(0x80E5, 0));
  const int first = pixels_of(reports[1])[0];
  EXPECT_THAT(pixels_of(reports.back())[0], near(first - 200));
  if (kind().chip == ChipKind::nr50) {
    EXPECT_THAT(ids_of(reports), ElementsAre(0x80E5, report::frame, report::frame, 0x80E5));
    EXPECT_THAT(pixels_of(reports[2])[0], near(first - 400));
  } else {
    EXPECT_THAT(ids_of(reports), ElementsAre(0x80E5, report::frame, report::frame));
  }
}

// A test asked for while the chip is brought up: the NR50's engine drops it when the bring-up
// ends, the VX3330's starts it with the next command that it passes on.
using EarlyTest = EngineTest;
VEXA_TEST_ENGINES(EarlyTest, tessell2, tessell4);

TEST_P(EarlyTest, StartsOnlyWhereTheBringUpKeepsIt) {
  Rig rig(kind(), small_config(kind()));
  rig.on_packet = [&](const Words& packet) {  // only the bring-up reads registers
    if (packet[0] == command::read_registers) rig.send(command::sense_test, {2});
  };
  rig.start();
  rig.on_packet = nullptr;
  rig.ask(command::get_frequency);
  EXPECT_EQ(rig.step_until(0x80E3, 6), kind().chip == ChipKind::vx3330);
}

TEST_P(TestModes, TheEndlessSenseTestTakesExactlyFourWords) {
  Rig rig(kind(), small_config(kind()));
  rig.start();
  EXPECT_THAT(rig.ask(command::single_sense_test, {2, 0, 0}), IsEmpty());
  EXPECT_THAT(rig.ask(command::single_sense_test, {2, 0, 0, 0}), ElementsAre(Report{0x0121, 1, 5}));
  rig.step(21);

  const std::vector<Report> frames = rig.take_reports();
  ASSERT_EQ(ids_of(frames), Words(20, report::frame));
  EXPECT_THAT(std::abs(pixels_of(frames.back())[0]), near(coupling));
}

TEST_P(TestModes, TheEndlessDriveTestShowsAnOpenLineInItsPanelRow) {
  standin::Configuration config = small_config(kind());
  standin::Wiring wiring = config.wiring();
  for (uint8_t& row : wiring.drive) {
    if (row != standin::Wiring::unused) row = panel_rows - 1 - row;
  }
  Rig rig(kind(), config.set_wiring(wiring));
  rig.start();
  rig.chip.set_defects({.open_drive_line = 2});
  EXPECT_THAT(rig.ask(command::single_drive_test), ElementsAre(Report{0x0121, 1, 4}));
  rig.step(21);

  const std::vector<Report> frames = rig.take_reports();
  ASSERT_EQ(ids_of(frames), Words(20, report::frame));
  const std::vector<int16_t> pixels = pixels_of(frames.back());
  for (int i = 0; i < pixel_count; ++i) {
    EXPECT_THAT(std::abs(pixels[i]), near(i / panel_cols == 2 ? 0 : coupling / 2)) << i;
  }
}

}  // namespace
}  // namespace vexa::test
