/*
 * Pins down the exact register writes, waits and markers of the driver's messages, and the
 * settings it refuses. A test calls one operation and compares program(), which shows just the
 * latest message, so each check has to come before the next operation. Operations that need a
 * layout run after configure(), and in the hop test each step also builds on the frequency that
 * the one before it chose.
 */
#include "tests/engine/chip/driver_fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;

// Begins the messages that stop the chip first; its last space joins it to the rest.
const std::string stop = "3010=0 3001=FFFF D15000 3001=FFFF ";

TEST_F(Driver, NeedsTheDefaultFrequency) {
  touch.DefaultScanFrequency = 1234;
  EXPECT_EQ(configure_chip(chip), -1);
  EXPECT_THAT(lines, ElementsAre("couldn't find default scan freq!"));
}

TEST_F(Driver, RefusesBothChannelsOfAnExclusivePair) {
  struct Case {
    int drive, sense, result;
  };
  // Drive 15 excludes sense 9, and drive 16 excludes sense 10, but the crossed pairs work. A
  // success returns the scan frequency, 3000.
  for (const Case c : {Case{15, 9, -1}, Case{16, 10, -1}, Case{15, 10, 3000}, Case{16, 9, 3000}}) {
    // Resets both maps, or the swaps of the earlier cases would add up.
    wire_panel(10, 4);
    std::swap(panel.row_array[0], panel.row_array[c.drive]);
    std::swap(panel.col_array[0], panel.col_array[c.sense]);
    EXPECT_EQ(configure_chip(chip), c.result) << c.drive << " with " << c.sense;
  }
}

TEST_F(Driver, DcoWordsOutliveARefusedFrequency) {
  const auto words = [&](uint16_t frequency) {
    begin_message(chip);
    set_scan_frequency(chip, frequency);
    EXPECT_FALSE(chip.work_message.failed);
    return program();
  };
  EXPECT_EQ(words(4000), "3016=ED0 3017=1ED0");
  EXPECT_EQ(words(1500), "3016=7B1 3017=17B0");
  EXPECT_EQ(words(500), "3016=8A 3017=1ED1");
  // 500 and 4000 are the outermost frequencies taken. One step outside, the message does not fail
  // but repeats the words of the last good frequency, here those of 500.
  EXPECT_EQ(words(499), "3016=8A 3017=1ED1");
  EXPECT_EQ(words(4001), "3016=8A 3017=1ED1");
  // An empty range leaves the words alone as well, but logs nothing: the two lines below come from
  // 499 and 4001.
  chip.dco_nmax = chip.dco_nmin;
  EXPECT_EQ(words(3000), "3016=8A 3017=1ED1");
  EXPECT_THAT(lines, ElementsAre("Invalid frequency 49.9 kHz", "Invalid frequency 400.1 kHz"));
}

TEST_F(Driver, TheCodeRunsAlongTheChannelsInUse) {
  std::swap(panel.row_array[0], panel.row_array[31]);
  configure();
  msg_write_drive_sequence(chip);
  // A step is four words with two bits a channel, channel 31 at the top of the first word and
  // channel 0 at the bottom of the fourth. 9698 ends in 00 for the unused channel 0. Along
  // channels 1 to 9 and then 31 the first step reads 2122112122 and the second 1221121222, the
  // same code moved on by one.
  EXPECT_EQ(std::vector(&chip.drive_sequence[0], &chip.drive_sequence[8]),
            (std::vector<uint16_t>{0x8000, 0, 0x0009, 0x9698, 0x8000, 0, 0x000A, 0x65A4}));
}

// A smaller panel after a larger one leaves no steps of the old code behind.
TEST_F(Driver, EveryUsedChannelIsDrivenAndNoStepIsLeftOver) {
  const auto step = [&](int s) {
    const uint16_t* first = chip.drive_sequence.data() + 4 * s;
    return std::vector(first, first + 4);
  };
  wire_panel(max_rows, 4);
  configure();
  msg_write_drive_sequence(chip);
  for (int s = 0; s < max_rows; ++s) {
    for (const uint16_t word : step(s)) {
      for (int shift = 0; shift < 16; shift += 2) {
        const int code = word >> shift & 3;
        // With all channels in use, a channel has code 1 or 2 in each step, never 0 or 3.
        EXPECT_TRUE(code == 1 || code == 2) << "step " << s;
      }
    }
  }
  wire_panel(10, 4);
  configure();
  msg_write_drive_sequence(chip);
  // Shows that the last step of the small panel was written, so the zeros after it are not just an
  // empty table.
  EXPECT_NE(step(9), std::vector<uint16_t>(4));
  for (int s = 10; s < max_rows; ++s) EXPECT_EQ(step(s), std::vector<uint16_t>(4)) << s;
}

// Although man_test_frequency is 2000, none of the three messages writes 3016 or 3017, the words
// that set a frequency. Only the pixel test ends with 3010=9F; the other two end at their marker.
TEST_F(Driver, TestsKeepTheScanConfiguration) {
  configure();
  const std::string gains = channels("301B=%X,%X", 0x860);
  chip.offset_flag = false;
  setup_drive_test(chip, 0xA);
  EXPECT_EQ(program(),
            stop + "3003=40 300F=0 3014=F,0 2040=A,A,A,A 3019=2018 " + gains + "D15000 M12345655");
  setup_sense_test(chip);
  EXPECT_EQ(program(),
            stop + "3003=40 300F=0 3019=2018 " + gains + "3011=3FF,0,0 2040[128] D15000 M12345665");
  setup_pixel_test(chip);
  EXPECT_EQ(program(), stop + "3003=40 300F=1 3019=2010 " + channels("301B=%X,%X", 0x865) +
                           "3011=3FF,0,0 3014=F,0 2040[128] D15000 M12345675 3010=9F");
}

TEST_F(Driver, AHopSetsAllChannelsLikeTheFirst) {
  configure();
  chip.layout.scan_frequency = 3000;
  setup_frequency_scan(chip);
  EXPECT_EQ(program(), stop + "I80,9F 3003=40 300F=0 2000[32]=0 2040[128]=0 3011=FF,0,0 M12345666");
  // The lowest result wins: 10 is at index 1, which has 2000. This message has no stop, as the
  // scan setup before it began with one.
  choose_best_frequency(chip, {90, 10, 90});
  EXPECT_EQ(program(),
            "3016=7B0 3017=17B0 2000[32] 2040[128] 3011=3FF,0,2000 3014=F,0 I58,9F 3003=40 300F=1 "
            "3010=9F");
  EXPECT_EQ(get_current_frequency(chip), 2000);

  // Moves on from index 1 to index 2. The sense channels get a single write, 301B=80,885, where
  // the test setups write each one, and the phase delay of -4 goes out as FFFC.
  EXPECT_EQ(frequency_hop(chip), 0);
  EXPECT_EQ(program(), stop +
                           "3016=ED1 3017=1ED0 2000[32] 3021=1,2,3,FFFC 3027=5,6,7,88 301B=80,885 "
                           "3025=400 302B=7C0 3019=10 3003=40 3010=9F M12345677");
  // 768, from the signal peak of 500 that the fixture sets.
  EXPECT_EQ(chip.layout.pixel_gain_table[0], 384000 / 500);
}

TEST_F(Driver, TheFrameRateChangesWithoutAStop) {
  // Works on a driver that was never configured, and the message holds just the one write. A rate
  // of 0 is accepted and written as 0.
  EXPECT_EQ(adjust_frame_rate(chip, 120), 0);
  EXPECT_EQ(program(), "3005=111");
  EXPECT_EQ(adjust_frame_rate(chip, 0), 0);
  EXPECT_EQ(program(), "3005=0");
}

}  // namespace
}  // namespace vexa::engine
