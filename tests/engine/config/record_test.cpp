// What holds for the record and the file of every engine.
#include <filesystem>

#include "platform/file.h"
#include "tests/engine/config/fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

using Record = ConfigTest;

// Gives neighbouring words unlike values, so that a shifted or swapped word is noticed. The 1
// keeps word 0 from being 0: it becomes 20737779, with a low byte of 243.
uint32_t scrambled(uint32_t word) { return (word + 1) * 2654435761u >> 7; }

TEST_F(Record, SurvivesASaveAndAFreshLoad) {
  ASSERT_EQ(import_config_record(make_record(7, scrambled), settings), 0);
  const std::vector<uint32_t> before = exported();
  ASSERT_EQ(save(), 0);

  // Without this the comparison could pass on values still in memory.
  restart();
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(take_errors(), Lines{});
  EXPECT_TRUE(exported() == before);
  for (uint32_t word = 0; word < variant::record_head_words + 7 * variant::record_block_words;
       ++word) {
    // Some settings hold a single byte, so only the low eight bits are sure to come through for
    // every word.
    ASSERT_EQ(before[word] & 0xFF, scrambled(word) & 0xFF) << word;
  }
}

TEST_F(Record, ARefusedImportChangesNothing) {
  const std::vector<uint32_t> before = exported();
  // Each record is one word too short for its count, which must be noticed even when no
  // configuration follows the head.
  for (const uint32_t count : {0, 2}) {
    std::vector<uint32_t> cut_short = make_record(count, scrambled);
    cut_short.pop_back();
    EXPECT_EQ(import_config_record(cut_short, settings), -1);
  }
  // This record has its full length, so it is the count of 8 that is refused: there is room for 7.
  EXPECT_EQ(import_config_record(make_record(8, scrambled), settings), -1);
  EXPECT_EQ(import_config_record({}, settings), -1);
  EXPECT_EQ(chip.config_count, 0);
  EXPECT_TRUE(exported() == before);
}

TEST_F(Record, TheCountSaysHowManyConfigurationsTravel) {
  ASSERT_EQ(import_config_record(make_record(7, scrambled), settings), 0);
  const std::vector<uint32_t> all_seven = exported();
  // A count above 7 exports the same seven, so the export does not run past the array.
  chip.config_count = 255;
  EXPECT_TRUE(exported() == all_seven);

  // Only the low byte of the count is read.
  std::vector<uint32_t> one = make_record(7, [](uint32_t) { return 9u; });
  // The low byte of 0x101 is 1. The words for the other six configurations are still there, and a
  // record longer than its count needs is accepted.
  one[0] = 0x101;
  ASSERT_EQ(import_config_record(one, settings), 0);
  constexpr int second_frequency = variant::record_head_words + variant::record_block_words;
  EXPECT_EQ(chip.config_count, 1);
  EXPECT_EQ(chip.freq_config[0].sf_shift, 9);
  // The second configuration keeps its earlier values in the settings, yet its words are exported
  // as 0 because the count leaves it out.
  EXPECT_EQ(chip.freq_config[1].frequency, all_seven[second_frequency]);
  EXPECT_EQ(exported()[second_frequency], 0u);

  // None at all still sets the head, and keeps the configurations for a later count.
  ASSERT_EQ(import_config_record(make_record(0, [](uint32_t) { return 5u; }), settings), 0);
  EXPECT_EQ(chip.config_count, 0);
  EXPECT_EQ(chip.row, 5);
  EXPECT_EQ(chip.freq_config[0].sf_shift, 9);
  EXPECT_EQ(exported()[variant::record_head_words], 0u);
}

TEST_F(Record, AFailedSaveLeavesTheOldFileWhole) {
  ASSERT_EQ(save(), 0);
  const std::string before = file_contents();

  chip.row = 12;
  // A directory in the place of the staging file makes creating that file fail before anything is
  // written.
  std::filesystem::create_directory(platform::staging_path(path));
  EXPECT_EQ(save(), -127);
  std::filesystem::remove(platform::staging_path(path));
  EXPECT_THAT(take_errors(), ElementsAre(StartsWith("cannot create config file: test.cfg(")));
  EXPECT_TRUE(file_contents() == before);
}

}  // namespace
}  // namespace vexa::engine
