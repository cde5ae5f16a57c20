#include "Tessell2/kb12/operations.h"
#include "tests/engine/chip/driver_fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;

const std::string stop = "6012=0 6001=FFFF D15000 6001=FFFF ";
const std::string phases = "602F=1,2,3,FFFC 6037=5,6,7,8 ";
const std::string test_frequency = "6022=ED1,1ED1 60C8=0 2200[32] 6034=400 603B=7C0 " + phases;
constexpr char setting[] = "6028=%X,%X";

// The chip needs each of these waits; the board only shows the writes.
TEST_F(Driver, BringUpSteps) {
  const std::string measure = "603E=80 D2000 6001=8000 6028=2C,30 D50 603E=407 D10 6022=";
  const std::string count = " 6026=4E00 D100 6026=4E01 D15000 6026?2 6042?2";
  EXPECT_EQ(build_init1_message(chip), 0);
  EXPECT_EQ(program(), measure + "0" + count);
  EXPECT_EQ(start_dco_nmax(chip), 0);
  EXPECT_EQ(program(), measure + "FF8" + count);

  configure();
  chip.active_frame_rate = 120;
  EXPECT_EQ(write_chip_configuration(chip), 0);
  EXPECT_EQ(program(),
            "6028=30,A 6026=0 2200[32] 2000[400] 6007=111 601B=3FF,0,0,2000 601F=F,0,0 6025=0 "
            "602A=89C,1068,1834 602D=1 " +
                phases + channels(setting, 0x865) + "6034=20 603B=F800 M12345600");
  EXPECT_EQ(start_afe_calibration(chip), 0);
  EXPECT_EQ(program(), "6022=0,0 6026=1002 D2000 6026?2");
  EXPECT_EQ(read_calibration_words(chip), 0);
  EXPECT_EQ(program(), "6080?40");
  EXPECT_EQ(finish_init(chip, false), 0);
  EXPECT_EQ(program(),
            "6034=200 603B=F80 6026=10 6001=FFFF 603E=400 6022=7B0,17B0 60C8=0 I58,9F 6003=20 "
            "6011=1 6012=9F");
}

TEST_F(Driver, FallsBackToTheFirstFrequencyAndAdoptsIt) {
  panel.freq_config[0].frequency = panel.freq_config[1].frequency = 0;
  EXPECT_EQ(configure_chip(chip), 1000);
  EXPECT_EQ(chip.current_freq_config_index, 2);
  EXPECT_EQ(chip.man_test_freq_config_index, 2);

  panel.config_count = 2;
  EXPECT_EQ(configure_chip(chip), -1);
  EXPECT_THAT(lines,
              ElementsAre("couldn't find default scan freq!", "couldn't find default scan freq!",
                          "couldn't find valid scan freq."));
}

// Before it becomes current, so that the bring-up after the test can still program the chip.
TEST_F(Driver, ATestConfigurationThatTheChipCannotTakeIsRefusedByTheTests) {
  const struct {
    uint16_t frequency;
    const char* error;
  } cases[] = {{0, "Invalid manufacturing test frequency!"}, {4100, "Invalid frequency 410.0 kHz"}};
  for (const auto& bad : cases) {
    touch.man_test_frequency = panel.freq_config[1].frequency = bad.frequency;
    configure();
    EXPECT_EQ(setup_sense_test(chip), -1);
    EXPECT_EQ(lines.back(), bad.error);
    EXPECT_EQ(chip.current_freq_config, &panel.freq_config[0]);
  }
}

TEST_F(Driver, TheMainPartHasAtMostFortyRows) {
  wire_panel(52, 36);
  panel.split_count = 11;
  EXPECT_EQ(configure_chip(chip), -1);
  panel.split_count = 12;
  configure();
}

TEST_F(Driver, DcoWords) {
  struct Case {
    uint16_t frequency, percentage;
    const char* program;
  };
  constexpr Case cases[] = {
      {3000, 0, "6022=7B0,17B0 60C8=0"},
      {1000, 0, "6022=ED2,1ED2 60C8=0"},
      {2001, 0, "6022=90,1090 60C8=0"},
      {2000, 0, "6022=ED1,1ED1 60C8=0"},
      {125, 0, "6022=8C,108C 60C8=0"},
      {3800, 10, "6022=D60,FF8 60C8=119"},
      {1500, 200, "6022=7B1,FF9 60C8=300"},  // F2 is out of range, and keeps F1's prescaler
      {124, 0, ""},
      {4001, 0, ""},
  };
  for (const Case& c : cases) {
    touch.F2F1_Percentage = c.percentage;
    begin_message(chip);
    set_scan_frequency(chip, c.frequency);
    EXPECT_EQ(program(), c.program);
    EXPECT_EQ(chip.work_message.failed, program().empty());
  }
  chip.dco_nmax = chip.dco_nmin;
  set_scan_frequency(chip, 3000);
  EXPECT_THAT(lines, ElementsAre("Invalid frequency 12.4 kHz", "Invalid frequency 400.1 kHz",
                                 "Invalid DCO Calibration! cannot set freq.!!"));
}

TEST_F(Driver, ARefusedFrequencyStillRestartsTheScan) {
  EXPECT_EQ(set_frequency_now(chip, 100), 0);
  EXPECT_EQ(program(), stop + "6003=20 6012=9F M12345677");
}

TEST_F(Driver, MasksAndGroups) {
  wire_panel(52, 36);
  EXPECT_THAT(build_drive_enable_mask(panel.row_array),
              ElementsAre(0xFFFF, 0xFFFF, 0xFFFF, 0x200F));
  EXPECT_THAT(build_sense_enable_mask(panel.col_array), ElementsAre(0x3FF, 0x3FF, 0xFFFF));
  panel.col_array[1] = unused_channel;
  const SenseGroup odd = build_sense_group_mask(panel.col_array, 20, 1);
  EXPECT_THAT(odd.mask, ElementsAre(0x154, 0x155, 0x5555));
  EXPECT_EQ(odd.sample_count, 20 * 17);
}

TEST_F(Driver, EachPartOfThePanelRestsWhileTheOtherIsDriven) {
  wire_panel(12, 4);
  panel.split_count = 2;
  std::swap(panel.row_array[11], panel.row_array[51]);
  configure();
  msg_write_drive_sequence(chip);
  const auto step = [&](int index) {
    return std::vector(&chip.drive_sequence[7 * index], &chip.drive_sequence[7 * index + 7]);
  };
  EXPECT_THAT(step(0), ElementsAre(0xC000, 0, 0, 0, 0, 0x359A, 0x5900));
  EXPECT_THAT(step(1), ElementsAre(0xC000, 0, 0, 0, 0, 0x3566, 0x9600));
  EXPECT_THAT(step(10), ElementsAre(0x8000, 0, 0, 0, 0, 0x1FFF, 0xFF00));
}

TEST_F(Driver, TestSetUpsAreFullOnceAndThenShort) {
  configure();
  const std::string front_end = "6026=18 " + channels(setting, 0x880) + test_frequency;
  setup_drive_test(chip, 0xAAAA);
  EXPECT_EQ(program(), stop + "6003=20 6011=0 601F=F,0,0 2000=0,0,0,0,0,0,0 " + front_end +
                           "D15000 M12345655");
  setup_sense_test(chip);
  EXPECT_EQ(program(), stop + "6003=20 6011=0 " + front_end +
                           "601B=3FF,0,0,2000 2000[400]=0 D15000 M12345665");
  setup_pixel_test(chip);
  EXPECT_EQ(program(), stop + "601B=3FF,0,0,2000 601F=F,0,0 6026=10 " + channels(setting, 0x880) +
                           test_frequency + "2000[400]=0 6003=20 6011=1 D15000 M12345675 6012=9F");
  EXPECT_THAT(lines, ElementsAre("Init for drive test start", "Init for drive test done",
                                 "Init for sense test start", "Init for sense test done",
                                 "Init for pixel test start", "Init for pixel test done"));

  chip.offset_flag = false;
  setup_drive_test(chip, 0xA);
  EXPECT_EQ(program(), stop + "2000=A,A,A,A,A,A,A D15000 M12345655");
  setup_sense_test(chip);
  EXPECT_EQ(program(), stop + "2000[400] D15000 M12345665");
  setup_pixel_test(chip);
  EXPECT_EQ(program(), stop + channels(setting, 0x885) + "2000[400] D15000 M12345675 6012=9F");
}

TEST_F(Driver, AFailedSetUpIsNotDone) {
  configure();
  chip.dco_nmin = 0;
  EXPECT_EQ(setup_drive_test(chip, 0), -1);
  EXPECT_FALSE(chip.drive_setup_done);
}

TEST_F(Driver, SingleTestSteps) {
  EXPECT_EQ(run_drive_test_row(chip, 17), 0);
  EXPECT_EQ(program(), "601B=0,2,0,0 6012=9F");
  EXPECT_EQ(run_drive_test_row(chip, 52), -1);
  EXPECT_THAT(lines, ElementsAre("invalid row number (52)"));

  std::swap(panel.col_array[0], panel.col_array[1]);
  EXPECT_EQ(run_sense_test_step(chip, 0), 0);
  EXPECT_EQ(program(), "601F=6,0,0 6012=9F");
  EXPECT_EQ(run_sense_test_step(chip, 1), 0);
  EXPECT_EQ(program(), "601F=9,0,0 6012=9F");
}

TEST_F(Driver, SensitivityAndResume) {
  EXPECT_EQ(apply_sensitivity(chip, 0), 0);
  EXPECT_EQ(program(), stop + "6034=200 603B=F80 6026=0 6012=9F");
  EXPECT_EQ(apply_sensitivity(chip, 1), 0);
  EXPECT_EQ(program(), stop + "6034=400 603B=7C0 6026=8 6012=9F");
  EXPECT_EQ(send_resume_ack(chip), 0);
  EXPECT_THAT(lines, ElementsAre("unexpected message 13"));
}

TEST_F(Driver, PowerStates) {
  configure();
  chip.active_frame_rate = 120;
  chip.idle_frame_rate = 0;
  Frame raw;
  raw.fill(7);
  EXPECT_EQ(enter_idle(chip, raw), 0);
  EXPECT_EQ(program(), stop +
                           "6008=5A 6009=FFA6 600E=7FFF 600F=8000 1834[44] 6003=40 6004=C5 6010=A "
                           "6007=0 6012=9F M12345600");
  EXPECT_EQ(enter_active(chip, false), 0);
  EXPECT_EQ(program(), "6012=0 6001=FFFF 6003=20 6004=0 6011=1 6007=111 6012=9F");
  EXPECT_THAT(reports, ElementsAre(ElementsAre(0x0121, 1, 1), ElementsAre(0x0121, 1, 2)));
  EXPECT_EQ(adjust_frame_rate(chip, 120), 0);
  EXPECT_EQ(program(), stop + "6007=111 6012=9F");
  EXPECT_EQ(stop_chip(chip), 0);
  EXPECT_EQ(program(), stop + "MDEADDEAD");
}

TEST_F(Driver, TheQuietestFrequencyWinsUnlessALaterOneIsQuietEnough) {
  struct Case {
    ScanNoise noise;
    int best;
  };
  constexpr Case cases[] = {{{70, 65, 80}, 1},
                            {{40, 65, 55}, 2},
                            {{50, 50, 90}, 1},
                            {{99, 99, 99}, 2},
                            {{59, 60, 61}, 0}};
  configure();
  chip.layout.saved_scan_frequency = 3000;
  for (const Case& c : cases) {
    chip.hop_requested = false;
    EXPECT_EQ(choose_best_frequency(chip, c.noise), 0);
    EXPECT_EQ(chip.current_freq_config_index, c.best);
    EXPECT_EQ(chip.hop_requested, c.best != 0);
  }
}

TEST_F(Driver, AFrequencyScanReturnsToTheOldFrequencyAndThenHops) {
  panel.split_route = 1;
  configure();
  finish_init(chip, true);
  EXPECT_THAT(program(), testing::EndsWith("I58,9F 6003=20 6012=9F"));

  setup_frequency_scan(chip);
  EXPECT_EQ(program(),
            stop + "I80,81 6003=20 6011=0 2200[32]=0 2000[400]=0 601B=FF,0,0,0 M12345666");
  set_scan_frequency_index(chip, 2);
  EXPECT_EQ(program(), "6022=ED2,1ED2 60C8=0 6012=9F");
  EXPECT_EQ(set_scan_frequency_index(chip, 3), -1);
  choose_best_frequency(chip, {90, 10, 90});
  EXPECT_EQ(program(),
            "6022=7B0,17B0 60C8=0 2200[32] 2000[400] 601B=3FF,0,0,2000 601F=F,0,0 I58,81 6003=20 "
            "6011=1 6012=9F");
  EXPECT_EQ(get_current_frequency(chip), 3000);

  panel.freq_config[1].actual_peak = 2000;
  EXPECT_EQ(frequency_hop(chip), 0);
  EXPECT_EQ(program(), stop +
                           "6022=ED1,1ED1 60C8=0 2200[32] 602F=1,2,3,FFFC 6033=9 6036=10A "
                           "6037=1105,1206,1307,1408 " +
                           channels(setting, 0x885) +
                           "6034=400 603B=7C0 6026=10 6003=20 6012=9F M12345677");
  EXPECT_EQ(chip.layout.pixel_gain_table[0], 1024);
  EXPECT_THAT(reports, ElementsAre(ElementsAre(0x0142, 1, 2000)));
}

}  // namespace
}  // namespace vexa::engine
