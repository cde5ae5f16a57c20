// Where the text and the record of Tessell differ from those of Tessell2.
#include "tests/engine/config/fixture.h"
#include "tests/engine/config/text_pieces.h"

namespace vexa::engine {
namespace {

using Kb11 = ConfigTest;

// Three keys are refused, so there are three error lines but four debug lines: a bad member is
// named with its path and then once more by its structure. The table has 13 entries, so index 13
// is the first one past its end.
TEST_F(Kb11, ARejectedKeyIsNamedInDebugLines) {
  EXPECT_EQ(load("[touch_config]\nman_test_frequency=1\ncomp_x_finger.table[13]=1\n"
                 "[chip]\nsplit_count=1"),
            0);
  EXPECT_EQ(take_errors(), Lines(3, "Invalid Configuration:"));
  EXPECT_EQ(take_debug_lines(), (Lines{"Error in touch_config Configuration: man_test_frequency",
                                       "Error in touch_config Configuration: comp_x_finger->table",
                                       "Error in touch_config Configuration: comp_x_finger",
                                       "Error in chip Configuration: split_count"}));
}

// The same block is refused by Tessell2, whose test expects -1 for it.
TEST_F(Kb11, ABlockThatIsNotEncipheredLoads) {
  EXPECT_EQ(load(plain_block), 0);
  EXPECT_EQ(chip.row, 9);
}

TEST_F(Kb11, AFrequencyConfigurationHasItsOwnKeysAndSigns) {
  // The keys come in another order than the text below, which shows that the writer follows its
  // own order.
  ASSERT_EQ(load("[chip]\nkb11_config_count=1\nkb11_freq_config[]={.idle_negative_threshold=-7,"
                 ".actual_peak=-5,.mutual_offset_phase_delay[0]=-1,.self_channel_offset[19]=4,"
                 ".cor_phase_delays[0]=-1,}"),
            0);
  // A -1 comes back as 65535 from cor_phase_delays, which is unsigned, but as -1 from
  // mutual_offset_phase_delay. Arrays are written whole, ten to a line, so index 19 ends the
  // second line. Settings that are 0 are left out.
  EXPECT_THAT(text_of(settings).complete,
              testing::EndsWith(
                  "[chip]\r\nkb11_config_count=1\r\nkb11_freq_config[] = {\r\n\t{ ; Index: 0\r\n"
                  "\r\n\t.cor_phase_delays[] = {\r\n\t 65535, 0, 0, 0\r\n\t},\r\n"
                  "\r\n\t.self_channel_offset[] = {\r\n\t" +
                  zeros(10) + "\r\n\t" + zeros(9) +
                  " 4\r\n\t},\r\n"
                  "\r\n\t.mutual_offset_phase_delay[] = {\r\n\t -1, 0\r\n\t},\r\n"
                  "\r\n\t.actual_peak=-5,\r\n\t.idle_negative_threshold=-7,\r\n\t},\r\n" +
                  empty_configs_from(1)));
}

TEST_F(Kb11, TheRecordLeavesOutWhatTheChipLacks) {
  // Each word holds its own number, so a setting's value tells which word it was read from.
  ASSERT_EQ(import_config_record(make_record(1, [](uint32_t word) { return word; }), settings), 0);
  EXPECT_EQ(touch.X_Range, 59);
  EXPECT_EQ(touch.DSPThread_NegTouch, 68);
  // The head takes 156 words, and the offsets start at word 53 of the configuration behind it.
  EXPECT_EQ(chip.freq_config[0].self_col_offset[0], 156 + 53);
  EXPECT_EQ(signed_words(),
            (WordRanges{{2, 3}, {59, 60}, {68, 71}, {92, 94}, {197, 200}, {205, 208}, {234, 874}}));
}

}  // namespace
}  // namespace vexa::engine
