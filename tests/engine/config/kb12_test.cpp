// The text and the record of Tessell2.
#include <cstring>

#include "tests/engine/config/fixture.h"
#include "tests/engine/config/text_pieces.h"

namespace vexa::engine {
namespace {

using Kb12 = ConfigTest;

TEST_F(Kb12, TheTextIsWrittenToTheByte) {
  // Values with the top bit set show the sign of each setting: X_Range is written as -1, while
  // 0xC000 in BaselineControl is written as 49152.
  touch.DiscreteButton[1] = -2;
  touch.X_Range = -1;
  touch.BaselineControl = 0xC000;
  touch.esd_pixel_thd = 900;
  touch.comp_y_finger = {.start_value = 200, .table = {1}};
  // The column count stays 0 and must therefore be missing from the text, unlike row.
  chip = {.panel_id = 7, .row = 11, .col_array = {255}, .split_count = 1, .config_count = 1};
  FrequencyConfiguration& first = chip.freq_config[0];
  // The last of 36 entries, so the whole array has to be written to reach it.
  first.gain[35] = 3;
  first.tx_phase_delays[0] = -5;
  // The text shows this as 65535, although the record extends the sign of the same setting.
  first.actual_peak = 0xFFFF;

  // These pieces are shared by the readable and the complete text, so a change to either form
  // shows up as a difference in only one of the two comparisons.
  const std::string start =
      "\r\n;Chip Type\r\n[chip]\r\ntype=kb12\r\n"
      "\r\n;Touch Configurations\r\n[touch_config]";
  // The 255, 34 zeros and a last 0 make 36 columns. Here they share one line, while arrays inside
  // a frequency configuration break after ten.
  const std::string wiring =
      "\r\n\r\n;Chip configurations\r\n[chip]\r\nrow=11\r\ncol_array[] = {\r\n\t 255," + zeros(34) +
      " 0\r\n\t}\r\n\r\nsplit_count=1\r\npanel_id=7";
  const std::string line = zeros(10) + "\r\n\t";

  const ConfigText text = text_of(settings);
  // Of the touch settings changed above, only X_Range appears here, and the chip part stops before
  // the frequency configurations.
  EXPECT_EQ(text.readable, start + "\r\nX_Range=-1" + wiring + "\r\n");
  // The complete text adds the head line, the other touch settings that are not 0, and the
  // frequency configurations. The four comp structures are written even when empty, and so are the
  // configurations beyond config_count, which is 1 here. The gain array is three lines of ten,
  // five zeros and the 3.
  EXPECT_EQ(text.complete,
            ";Tessell Configuration File\r\n" + start +
                "\r\nDiscreteButton[] = {\r\n\t 0, -2, 0, 0\r\n\t}\r\n"
                "\r\nX_Range=-1\r\nBaselineControl=49152\r\nesd_pixel_thd=900"
                "\r\ncomp_x_finger = {\r\n}\r\n"
                "\r\ncomp_y_finger = {\r\n\t.start_value=200,\r\n\t.table[] = {\r\n\t 1," +
                zeros(11) +
                " 0\r\n\t},\r\n\r\n}\r\n"
                "\r\ncomp_x_stylus = {\r\n}\r\n\r\ncomp_y_stylus = {\r\n}\r\n" +
                wiring +
                "\r\nkb12_config_count=1\r\nkb12_freq_config[] = {\r\n\t{ ; Index: 0\r\n"
                "\r\n\t.gain[] = {\r\n\t" +
                line + line + line + zeros(5) +
                " 3\r\n\t},\r\n"
                "\r\n\t.tx_phase_delays[] = {\r\n\t -5, 0, 0, 0\r\n\t},\r\n"
                "\r\n\t.actual_peak=65535,\r\n\t},\r\n" +
                empty_configs_from(1));
}

// It would notice a member of the settings that the tables forget.
TEST_F(Kb12, EverySettingSurvivesASaveAndAFreshLoad) {
  // Both structures are joined, so that one matcher can count the bytes that differ in either.
  const auto bytes = [&] {
    const Bytes touch_bytes = wire_bytes(std::span(&touch, 1));
    const Bytes chip_bytes = wire_bytes(std::span(&chip, 1));
    std::vector<uint8_t> both(touch_bytes.begin(), touch_bytes.end());
    both.insert(both.end(), chip_bytes.begin(), chip_bytes.end());
    return both;
  };
  // The pattern must not be 0, because a setting of 0 is left out of the text and would seem to
  // survive. Its top bit is set as well, so signed settings are negative: a 16-bit one holds
  // -32383 or, unsigned, 33153, and both must read back as the same bits.
  std::memset(&touch, 0x81, sizeof touch);
  std::memset(&chip, 0x81, sizeof chip);
  ASSERT_EQ(save(), 0);
  // With the memory cleared, a byte can only be 0x81 again if the load put it there.
  std::memset(&touch, 0, sizeof touch);
  std::memset(&chip, 0, sizeof chip);
  ASSERT_EQ(load(), 0);

  // A byte of padding follows config_count and each sf_shift.
  EXPECT_THAT(bytes(), testing::Contains(testing::Ne(0x81)).Times(1 + max_frequency_configs));
}

// Tessell accepts the same block; here it has to fail to decipher, with one error line.
TEST_F(Kb12, ABlockThatIsNotEncipheredIsRefused) {
  EXPECT_EQ(load(plain_block), -1);
  EXPECT_EQ(take_errors(), Lines{"Decryption failed!!"});
}

TEST_F(Kb12, TheRecordHasEachSettingAtItsWord) {
  // Each word holds its own number, so the lists below are at once values and word positions. Two
  // configurations are needed to show the distance from one to the next.
  ASSERT_EQ(import_config_record(make_record(2, [](uint32_t word) { return word; }), settings), 0);
  // The settings stand in the order of their words, whichever structure they belong to. One int
  // type for all lets a single matcher compare them.
  const auto head = std::to_array<int>({chip.row,
                                        chip.col,
                                        touch.FrameRate_Active,
                                        touch.FrameRate_Idle,
                                        touch.T_IdleOut,
                                        touch.TouchRptMode,
                                        touch.MaxFinger,
                                        chip.row_array[0],
                                        chip.col_array[0],
                                        touch.DiscreteButton[0],
                                        touch.X_Range,
                                        touch.Y_Range,
                                        touch.FramesApplied4_ThMov0,
                                        touch.Threshold_Movement1,
                                        touch.Threshold_Movement0,
                                        touch.BaselineControl,
                                        touch.DefaultScanFrequency,
                                        touch.NorSensitivityThres,
                                        touch.HighSensitivityThres,
                                        chip.split_count,
                                        chip.split_route,
                                        touch.man_test_frequency,
                                        touch.esd_pixel_thd,
                                        touch.DSPThread_NegTouch,
                                        touch.BaselineThreshold_Positive,
                                        touch.BaselineThreshold_Negative,
                                        touch.Finger_Energy_Min,
                                        touch.HoverPeak_Thd[0],
                                        touch.HoverLiftPeak_Thd[0],
                                        touch.Threshold_Noise_Min,
                                        touch.Threshold_Noise_Max,
                                        touch.Threshold_Max,
                                        touch.DebounceThreshold,
                                        touch.Debounceframes2ignore,
                                        touch.Debounceframes2ignore_Clean,
                                        touch.MaxThdOffset,
                                        touch.MaxThdSlope,
                                        touch.comp_x_finger.start_value,
                                        touch.comp_y_finger.start_value,
                                        touch.comp_x_stylus.start_value,
                                        touch.comp_y_stylus.table[12]});
  // The gaps are arrays of which only the first entry is checked: row_array fills words 7 to 58,
  // which is 52 rows, and col_array 59 to 94, which is 36 columns. The last value is the end of a
  // 13-entry table and closes the head at 200 words.
  EXPECT_THAT(head, testing::ElementsAreArray(
                        {0,   1,   2,   3,   4,   5,   6,   7,   59,  95,  99,  100, 101, 102,
                         103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                         126, 136, 137, 138, 139, 140, 141, 142, 143, 144, 158, 172, 199}));

  const FrequencyConfiguration& second = chip.freq_config[1];
  auto block = std::to_array<int>(
      {second.frequency, second.gain[0], second.offset[0], second.tx_phase_delays[0],
       second.cor_phase_delays[0], second.cor_phase_b_delays[0],
       second.mutual_offset_split_phase_delay, second.mutual_offset_phase_delay[0],
       second.self_offset_phase_delay[0], second.self_col_offset[0], second.mutual_gsel,
       second.self_gsel, second.mutual_cycle, second.self_cycle, second.self_offset_shift,
       second.actual_peak, second.signal_peaks[1871]});
  // The head has 200 words and each configuration 2005, so the second starts at word 2205. The
  // last peak holds 4208, which becomes 2003; one more word, sf_shift, completes the block.
  for (int& word : block) word -= 200 + 2005;
  EXPECT_THAT(block, testing::ElementsAreArray({0, 1, 37, 73, 77, 81, 85, 86, 88, 90, 126, 127, 128,
                                                129, 130, 131, 2003}));

  // Here 95 to 100 are the four DiscreteButton words, X_Range and Y_Range. With the first
  // configuration at 200, words 273 to 276 are its tx_phase_delays, and 331 to 2203 are
  // actual_peak and all the signal_peaks.
  EXPECT_EQ(
      signed_words(),
      (WordRanges{{2, 3}, {95, 100}, {111, 115}, {136, 138}, {273, 276}, {285, 289}, {331, 2203}}));
}

}  // namespace
}  // namespace vexa::engine
