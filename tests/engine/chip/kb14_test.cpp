#include "tests/engine/chip/driver_fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;

const std::string stop = "6016=0 6001=FFFF D15000 6001=FFFF ";

TEST_F(Driver, FallsBackToTheFirstFrequencyAndKeepsTheSetting) {
  touch.DefaultScanFrequency = 1234;
  EXPECT_EQ(configure_chip(chip), 1234);
  EXPECT_EQ(get_current_frequency(chip), 3000);
  EXPECT_THAT(lines, ElementsAre("couldn't find default scan freq."));
}

TEST_F(Driver, TheSecondFrequencyLiesBelowTheFirst) {
  const auto words = [&](uint16_t frequency, uint16_t khz_below) {
    touch.F2F1_Percentage = khz_below;
    begin_message(chip);
    set_scan_frequency(chip, frequency);
    return chip.work_message.failed ? "failed" : program();
  };
  EXPECT_EQ(words(3000, 0), "6023=838,1838 60AC=0");
  EXPECT_EQ(words(3000, 10), "6023=838,778 60AC=8");
  EXPECT_EQ(words(1000, 90), "6023=F8A,2 60AC=900");  // below the calibrated range
  EXPECT_EQ(words(1000, 100), "failed");
  chip.dco_nmax = 0;
  EXPECT_EQ(words(3000, 0), "failed");
  EXPECT_EQ(lines.back(), "DCO calibration failed!");
}

TEST_F(Driver, MasksAndSequence) {
  configure();
  msg_write_drive_sequence(chip);
  EXPECT_EQ(std::vector(&chip.drive_sequence[0], &chip.drive_sequence[5]),
            (std::vector<uint16_t>{0, 0, 0x0059, 0xA590, 0}));

  wire_panel(0, 1);
  panel.row_array[15] = panel.col_array[11] = 1;
  EXPECT_THAT(build_drive_enable_mask(panel.row_array), ElementsAre(0, 1));
  EXPECT_THAT(build_sense_enable_mask(panel.col_array), ElementsAre(0x2001, 1));
  EXPECT_THAT(build_sense_group_mask(panel.col_array, 20, 0).mask, ElementsAre(1, 0));
}

TEST_F(Driver, TestSetUpsHaveTheirOwnLinesAndDelays) {
  configure();
  setup_drive_test(chip, 0xAAAA);
  setup_drive_test(chip, 0xAAAA);
  EXPECT_EQ(program(), stop + "2000=0,0,0,0,0,0,0 D15000 M12345655");
  setup_sense_test(chip);
  EXPECT_THAT(lines, ElementsAre("Full Init for drive test done", "Short Init for drive test done",
                                 "Init for sense test done"));

  const std::string gains = channels("6029=%X 602A=%X", 0x880);
  setup_pixel_test(chip);
  EXPECT_EQ(program(), stop + "601F=3FF,0 6021=200F,0 6027=10 " + gains +
                           "6023=F89,1F89 60AC=0 2200[32] 6036=400 603D=7C0 6031=1,2,3,FFFC "
                           "6039=5,6,7,8 2000[400]=0 6003=20 6015=1 M12345675 6016=9F");
  setup_pixel_test(chip);
  EXPECT_EQ(program(), stop + gains + "2000[400]=0 D15000 M12345675 6016=9F");
}

TEST_F(Driver, GoesIdleWhenAsked) {
  configure();
  Frame raw;
  raw.fill(7);
  EXPECT_EQ(enter_idle(chip, raw), 0);
  EXPECT_EQ(program(),
            stop + "600C=5A 600D=FFA6 774[44] 6003=40 6004=C5 6014=A 600B=0 6016=9F M12345600");
  EXPECT_EQ(chip.operating_mode, OperatingMode::idle);
  EXPECT_THAT(reports, ElementsAre(ElementsAre(0x0121, 1, 1)));
}

}  // namespace
}  // namespace vexa::engine
