// The binary file and the record of Tessell4.
#include <random>

#include "tests/engine/config/fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// The header ends at 160. The pieces of 252, 960 and 11918 bytes follow without a gap and end at
// 13290.
constexpr size_t touch_at = 160;
constexpr size_t classifier_at = 412;
constexpr size_t chip_at = 1372;

// Stores the low byte first. The caller sees to it that both bytes lie inside the image.
void put(std::string& image, size_t at, uint16_t value) {
  image[at] = static_cast<char>(value);
  image[at + 1] = static_cast<char>(value >> 8);
}

// A sound header in front of random bytes, with a product text that has no end.
std::string sound_image() {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(4);
  std::string image(128, 'P');
  while (image.size() < 13290) image += static_cast<char>(random());
  // The words fill bytes 128 to 159. The sizes of the three pieces stand at 144, 148 and 152, each
  // followed by a 0 that must stay 0.
  const uint16_t header[] = {0x55AA, 11, 12,  13, 14,    15, 16, 254,
                             252,    0,  960, 0,  11918, 0,  17, 0x5A5A};
  for (size_t i = 0; i < std::size(header); ++i) put(image, 128 + 2 * i, header[i]);
  // The number of configurations. It must be 7 for a record to carry all of them, and random bytes
  // would not give that.
  image[chip_at + 58] = 7;
  return image;
}

class Kb14 : public ConfigTest {
 protected:
  // Compares the bytes of the setting in memory with those of the image, so it checks width and
  // byte order along with the place.
  template <typename T>
  bool lies_at(const T& setting, size_t at) const {
    const Bytes bytes = wire_bytes(std::span(&setting, 1));
    return image.compare(at, bytes.size(), std::string(bytes.begin(), bytes.end())) == 0;
  }

  std::string image = sound_image();
};

TEST_F(Kb14, EachSettingComesFromItsOffset) {
  // Bytes behind the last piece do not keep a file from loading.
  ASSERT_EQ(load(image + "whatever follows"), 0);
  // The product is cut at its 128 bytes, since no zero ends it here. Of the header words, 14 and
  // 15 are not logged.
  EXPECT_EQ(take_debug_lines(),
            (Lines{"config file [test.cfg]",
                   "Product: " + std::string(128, 'P') +
                       "; Panel: 11; Vendor: 12; Display: 13; Version: 16; Protocol: 254"}));

  // The last setting in front of each gap.
  EXPECT_TRUE(lies_at(touch.Y_Range, touch_at + 18));
  EXPECT_TRUE(lies_at(touch.Threshold_Movement0, touch_at + 28));
  EXPECT_TRUE(lies_at(touch.water_rejection, touch_at + 34));
  EXPECT_TRUE(lies_at(touch.man_test_frequency, touch_at + 58));
  EXPECT_TRUE(lies_at(touch.esd_pixel_thd, touch_at + 158));
  EXPECT_TRUE(lies_at(touch.comp_y_stylus, touch_at + 234));
  EXPECT_TRUE(lies_at(settings.classifier_startup_mode, touch_at + 248));
  // Each class takes 160 bytes, so the sixth starts at 800. Its ranges take 12 bytes each: the
  // tenth starts at 108 and has its high bound 8 bytes in. The flags follow at 120.
  EXPECT_TRUE(lies_at(settings.classes.ranges[5][9].high, classifier_at + 800 + 108 + 8));
  EXPECT_TRUE(lies_at(settings.classes.match_flags[5], classifier_at + 800 + 120));
  EXPECT_TRUE(lies_at(chip.panel_id, chip_at));
  EXPECT_TRUE(lies_at(chip.col_array, chip_at + 34));
  EXPECT_TRUE(lies_at(chip.split_route, chip_at + 57));

  const FrequencyConfiguration& last = chip.freq_config[6];
  // The first configuration starts 60 bytes into the chip piece and each takes 1694, so seven end
  // at 60 + 11858 = 11918, the size in the header.
  constexpr size_t last_at = chip_at + 60 + 6 * 1694;
  EXPECT_TRUE(lies_at(last.frequency, last_at));
  EXPECT_TRUE(lies_at(last.offset, last_at + 50));
  EXPECT_TRUE(lies_at(last.mutual_offset_split_phase_delay, last_at + 126));
  EXPECT_TRUE(lies_at(last.self_offset_phase_delay, last_at + 132));
  EXPECT_TRUE(lies_at(last.signal_peaks, last_at + 344));
  EXPECT_TRUE(lies_at(last.sf_shift, last_at + 1684));
  EXPECT_TRUE(lies_at(last.idle_negative_threshold, last_at + 1688));
}

TEST_F(Kb14, ASaveChangesOnlyWhatItMust) {
  put(image, touch_at + 82, 0);    // DSPThread_Stylus
  put(image, touch_at + 90, 250);  // Stylus_peak_min
  ASSERT_EQ(load(image), 0);
  // The import form is the exported words with the count in front. Sending the settings through a
  // record must not change the file either.
  std::vector<uint32_t> record = exported();
  record.insert(record.begin(), 7);
  ASSERT_EQ(import_config_record(record, settings), 0);
  ASSERT_EQ(save(), 0);
  // A save writes its own product text, padded with zeros to 128 bytes, and sets two header words
  // to 0. All other bytes must be as loaded.
  image.replace(0, 128, "ZW D7" + std::string(123, '\0'));
  put(image, 138, 0);
  put(image, 156, 0);
  EXPECT_TRUE(file_contents() == image);

  // The engine has run since.
  complete_settings(settings);
  touch.Stylus_peak_min = 251;
  complete_settings(settings);
  ASSERT_EQ(save(true), 0);
  put(image, touch_at + 46, 0);
  put(image, touch_at + 82, 250);
  put(image, touch_at + 90, 251);
  EXPECT_TRUE(file_contents() == image);
}

TEST_F(Kb14, ADamagedFileGetsItsCodeAndLineAndChangesNothing) {
  // The size cuts the file after the change is made. A 160-byte file with a bad protocol or
  // checksum gets that code and not -5, so the header is judged before the rest is read; at 159
  // bytes even a wrong first word gives -5.
  const struct {
    size_t size;
    size_t at;
    uint16_t value;
    int result;
    const char* first_line;
  } cases[] = {
      {13290, 128, 0xAA55, -6, "invalid configuration file 'test.cfg'"},
      {13290, 158, 0, -7, "invalid checksum!"},
      {13290, 144, 250, -8, "invalid config!"},
      {13290, 150, 1, -8, "invalid config!"},
      {13290, 152, 11920, -8, "invalid config!"},
      {13290, 142, 253, -9, "config protocol 253 not supported"},
      {160, 142, 253, -9, "config protocol 253 not supported"},
      {160, 158, 0, -7, "invalid checksum!"},
      {13289, 130, 99, -5, "can't read file 'test.cfg'"},
      {159, 128, 0, -5, "can't read file 'test.cfg'"},
      {0, 128, 0, -5, "can't read file 'test.cfg'"},
  };
  ASSERT_EQ(save(), 0);
  // Saved before and after all the failures, so a load that changed a setting before it failed
  // would show.
  const std::string untouched = file_contents();
  for (const auto& test : cases) {
    std::string damaged = image;
    // Written to the full image and cut afterwards, so the offset is inside the string even for
    // the empty file.
    put(damaged, test.at, test.value);
    EXPECT_EQ(load(damaged.substr(0, test.size)), test.result) << test.first_line;
    // Only an unsupported protocol logs a second line, and just its start is compared.
    if (test.result == -9) {
      EXPECT_THAT(take_errors(),
                  ElementsAre(test.first_line, StartsWith("config parse error(-1, ")));
    } else {
      EXPECT_THAT(take_errors(), ElementsAre(test.first_line));
    }
  }
  ASSERT_EQ(save(), 0);
  EXPECT_TRUE(file_contents() == untouched);

  EXPECT_EQ(load_config(file, "", settings), -1);
  EXPECT_EQ(load_config(file, "missing.cfg", settings), -1);
  EXPECT_EQ(take_errors(),
            (Lines{"config file not specified!", "cannot get info. about missing.cfg (2)!!"}));
}

TEST_F(Kb14, TheRecordLeavesOutWhatTheChipLacks) {
  ASSERT_EQ(import_config_record(make_record(1, [](uint32_t word) { return word; }), settings), 0);
  EXPECT_EQ(touch.MaxThdSlope, 107);
  // The head takes 164 words here. Word 62 of the configuration comes straight after the signed
  // words 221 to 225, where Tessell2 has its self_col_offset in between.
  EXPECT_EQ(chip.freq_config[0].mutual_gsel, 164 + 62);
  EXPECT_EQ(
      signed_words(),
      (WordRanges{{2, 3}, {59, 64}, {75, 79}, {100, 102}, {209, 212}, {221, 225}, {231, 891}}));
}

}  // namespace
}  // namespace vexa::engine
