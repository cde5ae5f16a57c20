// What holds for both engines that keep a configuration text.
#include "Tessell2/config/text/enciphered_section.h"
#include "tests/engine/config/fixture.h"
#include "tests/engine/config/text_pieces.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;

// The error line for a key that is refused in a known section.
const std::string invalid = "Invalid Configuration:";

class TextFile : public ConfigTest {
 protected:
  // Returns the text as an enciphered block with its frame. It goes through the file of the test,
  // so whatever that file held is replaced.
  std::string block_of(const std::string& text) {
    platform::StagedFile block(path);
    EXPECT_EQ(encipher_config_section(file.cipher, text, block), 0);
    EXPECT_TRUE(block.commit());
    return file_contents();
  }
};

TEST_F(TextFile, ValuesKeepTheirLowBitsAndOutlastALoadThatLacksThem) {
  // The low bits are kept: 300 becomes 44 in a byte and 257 becomes 1. The two 0x80000001 differ
  // by conversion: T_IdleOut goes through the signed one, which stops at 0x7FFFFFFF and leaves
  // 0xFFFF, while MaxThdSlope keeps the low bits and gets 1. The list for table[11] runs on to
  // entry 12.
  ASSERT_EQ(load("[touch_config]\n"
                 "MaxFinger=300\nX_Range=0x400\nY_Range=010\nGainConfig=7\nMTC_bitmap=none\n"
                 "T_IdleOut=0x80000001\nMaxThdSlope=0x80000001\n"
                 "HoverPeak_Thd[9]=5\nDiscreteButton[]={1,2,3,-4}\n"
                 "comp_y_finger={.start_value=257,.table[11]={8,9},}\n"),
            0);
  // This text names only three settings, and all others must keep what the first load gave them.
  // The list starts at index 1, so the 3 lands in col_array[2].
  ASSERT_EQ(load("[touch_config]\nY_Range=011\n[chip]\nrow=60\ncol_array[1]={255,3}"), 0);
  EXPECT_EQ(take_errors(), Lines{});

  EXPECT_EQ(touch.MaxFinger, 44);
  EXPECT_EQ(touch.X_Range, 1024);
  EXPECT_EQ(touch.Y_Range, 9);
  EXPECT_EQ(touch.GainConfig, 7);
  EXPECT_EQ(touch.T_IdleOut, 0xFFFF);
  EXPECT_EQ(touch.MaxThdSlope, 1);
  EXPECT_EQ(touch.HoverPeak_Thd[9], 5);
  EXPECT_THAT(touch.DiscreteButton, ElementsAre(1, 2, 3, -4));
  EXPECT_EQ(touch.comp_y_finger.start_value, 1);
  EXPECT_EQ(touch.comp_y_finger.table[12], 9);
  EXPECT_EQ(chip.row, 60);
  EXPECT_EQ(chip.col_array[2], 3);
  // Neither text has a type line, so the chip type is still open.
  EXPECT_EQ(settings.chip_type, variant::any_chip_type);
}

TEST_F(TextFile, ARejectedKeyIsLoggedAndSkipped) {
  const std::string configs = "[chip]\nkb" + std::to_string(variant::generation) + "_freq_config";
  // Key names depend on case, and so do sections: [TOUCH_CONFIG] sets nothing but is passed over
  // without a line, while [touch] is reported. A missing comma makes .a a member of start_value,
  // which is refused. The start_value in front of it is accepted, but at 0 it changes nothing.
  const std::pair<std::string, Lines> cases[] = {
      {"[touch_config]\nmaxfinger=1", {invalid}},
      {"[touch_config]\nMaxFinger[0]=1", {invalid}},
      {"[touch_config]\nHoverPeak_Thd=1", {invalid}},
      {"[touch_config]\nHoverPeak_Thd[10]=1", {invalid}},
      {"[touch_config]\ncomp_x_finger[0]=1", {invalid}},
      {"[touch_config]\ncomp_x_finger[0].start_value=1", {invalid}},
      {"[touch_config]\ncomp_x_finger.table[13]=1", {invalid}},
      {"[touch_config]\ncomp_x_finger.start_value[0]=1", {invalid}},
      {"[touch_config]\ncomp_x_finger={.start_value=0\n.a=1\n}", {invalid}},
      {"[touch_config]\nDiscreteButton={1}", {"Unkown Configuration(DiscreteButton)!", invalid}},
      {"[touch_config]\n5", {"Unkown Configuration()!", invalid}},
      {"[TOUCH_CONFIG]\nMaxFinger=1", {}},
      {"[touch]\nMaxFinger=1", {"Unknown Configuration!!"}},
      {"row=1", {"Unknown Configuration!!"}},
      {"[classifier]\nhover_FEATURE_PEAK_low=1", {invalid}},
      {"[chip]\nrow_array[" + std::to_string(max_rows) + "]=1", {invalid}},
      {"[chip]\nrow_array[]={{1}}", {invalid}},
      {configs + ".frequency=1", {invalid}},
      {configs + "[7].frequency=1", {invalid}},
      {configs + "[0].gain[" + std::to_string(max_cols) + "]=1", {invalid}},
      {configs + "[0].frequency.x=1", {invalid}},
  };
  const std::string untouched = text_of(settings).complete;
  for (const auto& [text, lines] : cases) {
    // A refused key does not fail the load, so the log is the only sign of it.
    EXPECT_EQ(load(text), 0) << text;
    EXPECT_EQ(take_errors(), lines) << text;
    EXPECT_EQ(text_of(settings).complete, untouched) << text;
  }

  // The highest valid indices, next to the refused ones above.
  EXPECT_EQ(load(configs + "[6].signal_peaks[" + std::to_string(max_pixels - 1) + "]=-3"), 0);
  EXPECT_EQ(chip.freq_config[6].signal_peaks.back(), -3);
}

TEST_F(TextFile, AnotherChipsFileEndsTheLoad) {
  // Keys are applied as they are read: row stands before the foreign type and is kept, col stands
  // behind it and is never reached.
  EXPECT_EQ(load("[chip]\nrow=3\ntype=kb09\ncol=4"), -127);
  EXPECT_EQ(take_errors(), (Lines{invalid, "config parser failed!"}));
  EXPECT_EQ(chip.row, 3);
  EXPECT_EQ(chip.col, 0);

  // The chip's own type is accepted and remembered in the settings.
  EXPECT_EQ(load("[chip]\ntype=kb" + std::to_string(variant::generation)), 0);
  EXPECT_EQ(settings.chip_type, variant::chip_type);
}

TEST_F(TextFile, ClassifierKeysSetSingleBoundsAndTheModeLastsOneLoad) {
  // These values are read as decimal, so 0x10 stops at the x and gives 0. A value without a
  // number, such as none, leaves 100000 as the high bound.
  ASSERT_EQ(load("[classifier]\nOBJECT_CLASSIFIER_STARTUP_MODE=2\nHOVER_FEATURE_PEAK_low=-200\n"
                 "PALM_FEATURE_L_VAL_high[3]=0x10\nWATER_FEATURE_9PIX_PEAKINESS_high=none"),
            0);
  EXPECT_EQ(
      take_debug_lines(),
      (Lines{"String: OBJECT_CLASSIFIER_STARTUP_MODE", "Classifier startup mode: 2",
             "String: HOVER_FEATURE_PEAK_low", "HFPk_l: -200", "String: PALM_FEATURE_L_VAL_high",
             "PF_LV_h: 0", "String: WATER_FEATURE_9PIX_PEAKINESS_high", "WF9PPkn_h: 100000"}));
  EXPECT_EQ(settings.classifier_startup_mode, 2);
  EXPECT_EQ(settings.classes.ranges[3][5].high, 0);

  // Even an empty text resets the startup mode to 0, while the bounds from the load before stay.
  ASSERT_EQ(load(""), 0);
  EXPECT_EQ(settings.classifier_startup_mode, 0);
  EXPECT_EQ(settings.classes.ranges[0][0].low, -200);
}

TEST_F(TextFile, TheReadableHeadOverridesTheBlockAndSharesNoSectionWithIt) {
  const std::string block = block_of("[touch_config]\nX_Range=1\nY_Range=2");
  std::string with_bare_newlines = block;
  // The block must also be found when its lines end in a bare newline.
  std::erase(with_bare_newlines, '\r');

  for (const std::string& framed : {block, with_bare_newlines}) {
    restart();
    // MaxFinger stands before any section and is refused, so the section named in the block does
    // not carry over to the head. X_Range is in both and the head wins; Y_Range comes from the
    // block. The text behind the block would not parse, and no line about it appears.
    EXPECT_EQ(load("MaxFinger=4\n[touch_config]\nX_Range=3" + framed + "never { read"), 0);
    EXPECT_EQ(take_errors(), Lines{"Unknown Configuration!!"});
    EXPECT_EQ(touch.X_Range, 3);
    EXPECT_EQ(touch.Y_Range, 2);
  }

  // A block that fails to parse does not keep the head from being read, nor the head the block.
  restart();
  // Both parts have a stray brace behind a good setting. Each logs its own error, both settings
  // are applied, and the load still fails.
  EXPECT_EQ(load("[touch_config]\nX_Range=3\n}" + block_of("[touch_config]\nY_Range=2\n}")), -1);
  EXPECT_THAT(take_errors(), ElementsAre(testing::StartsWith("Unexpected '}'"),
                                         testing::StartsWith("Unexpected '}'"), "Parse error!"));
  EXPECT_EQ(touch.X_Range, 3);
  EXPECT_EQ(touch.Y_Range, 2);
}

TEST_F(TextFile, ADamagedFileSaysWhatIsWrong) {
  const std::string undeciphered = "Decryption failed!!";
  const std::string unclosed = "Expected '}' before end of file!!";
  std::string altered = block_of("\n");
  char& first_digit = altered[altered.find("-\r\n") + 3];
  // The digit is swapped for another valid one, so decoding the base64 succeeds and the fault only
  // shows when the block is deciphered.
  first_digit = first_digit == 'A' ? 'B' : 'A';

  // The frame is only found behind a newline: at the very start of the file, begin-base64 is read
  // as a key without a value. An unclosed brace gives the same two lines whether it stands in the
  // block or in the head.
  const std::pair<std::string, Lines> cases[] = {
      {"\nbegin-base64 664 -", {"No Lines in the encrypted string!", undeciphered}},
      {"\nbegin-base64\nAAAA\n====", {"cannot find the end point of encryption!!", undeciphered}},
      {"\nbegin-base64\nAA*A\n====\n", {undeciphered}},
      {altered, {undeciphered}},
      {"begin-base64\nAAAA\n====\n", {"Expected '=' at: begin-base64"}},
      {block_of("a[]={"), {unclosed, "Parse error!"}},
      {"a[]={" + block_of("\n"), {unclosed, "Parse error!"}},
  };
  for (const auto& [text, lines] : cases) {
    EXPECT_LT(load(text), 0) << text;
    EXPECT_EQ(take_errors(), lines) << text;
  }

  EXPECT_EQ(load_config(file, "", settings), -1);
  EXPECT_EQ(load_config(file, "missing.cfg", settings), -1);
  EXPECT_EQ(take_errors(),
            (Lines{"config file not specified!", "couldn't open config file!! (2)"}));
}

TEST_F(TextFile, ASavedFileIsItsReadableHeadAndThePaddedTextInLinesOf80) {
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(take_debug_lines(), Lines{"config file written."});
  // The expected file is built here step by step. The complete text is filled with zero bytes up
  // to a multiple of 256 before it is enciphered, and gets none if it already fits.
  ConfigText text = text_of(settings);
  while (text.complete.size() % 256 != 0) text.complete += '\0';
  const std::string base64 =
      file.cipher.encode(file.cipher.encrypt(file.cipher.fetch_key(), text.complete).bytes).bytes;

  // The readable text comes without the head line, which is added here; the complete text already
  // has its own.
  std::string expected = config_head_line + text.readable + "\r\nbegin-base64 664 -";
  // The last line takes what is left: 200 characters would give lines of 80, 80 and 40.
  for (size_t i = 0; i < base64.size(); i += 80) expected += "\r\n" + base64.substr(i, 80);
  EXPECT_EQ(file_contents(), expected + "\r\n====\r\n\r\n\r\n; End of File\r\n");

  // Settings that are all 0 leave empty structures, which read back without a complaint.
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(take_errors(), Lines{});
}

TEST_F(TextFile, NeitherAChipWithoutANameNorATextWithoutRoomIsWritten) {
  const std::string own_type = "\r\ntype=kb" + std::to_string(variant::generation) + "\r\n";
  // Settings without a chip type are written with the engine's own.
  EXPECT_THAT(text_of(settings).readable, testing::HasSubstr(own_type));
  EXPECT_THAT(write_config_text(settings, 1).value().readable, testing::HasSubstr("type=kb09\r\n"));
  // Here the open type is passed on directly, and as it has no name there is no text at all.
  EXPECT_FALSE(write_config_text(settings, variant::any_chip_type));
  EXPECT_EQ(take_errors(), Lines{"Unkonwn chip Type!!"});

  platform::StagedFile block(path);
  // The text is 257 bytes longer than one mebibyte, and is refused with its own code.
  EXPECT_EQ(encipher_config_section(file.cipher, std::string(0x100101, ' '), block), -16);
  EXPECT_EQ(take_errors(), Lines{"insufficient input buffer!"});
}

}  // namespace
}  // namespace vexa::engine
