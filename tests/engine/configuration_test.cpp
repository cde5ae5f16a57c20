// The configuration as a host sees it. config/ has the formats in detail.
#include <filesystem>

#include "platform/file.h"
#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::StartsWith;

constexpr size_t max_finger_word = 6;

class Configuration : public EngineTest {
 protected:
  static int set_config(Rig& rig, std::vector<uint32_t> record) {
    record.insert(record.begin(), rig.config.get("config_count"));
    return rig.exports.set_config(record.data(), static_cast<int>(record.size()));
  }

  static std::vector<uint8_t> file_of(const Rig& rig) {
    std::vector<uint8_t> contents;
    platform::read_file(rig.config.path(), contents);
    return contents;
  }
};
VEXA_TEST_ENGINES(Configuration, tessell, tessell2, tessell4);

TEST_P(Configuration, WhatAHostSavesBeforeInitIsWhatAFreshEngineRunsOn) {
  std::vector<uint32_t> changed;
  std::vector<uint8_t> saved;
  {
    Rig rig(kind());
    EXPECT_THAT(rig.record(), IsEmpty());
    ASSERT_EQ(rig.exports.load_config(rig.config.path().c_str()), 0);
    changed = rig.record();
    changed.at(max_finger_word) = 3;
    ASSERT_EQ(set_config(rig, changed), 0);
    saved = file_of(rig);
  }

  Rig rig(kind());
  ASSERT_EQ(platform::replace_file(rig.config.path(), saved), platform::FileResult::ok);
  rig.start();
  EXPECT_TRUE(rig.record() == changed);
  EXPECT_THAT(rig.errors(), IsEmpty());
}

TEST_P(Configuration, AnImportBeforeAnyLoadKeepsWhatTheRecordDoesNotCarry) {
  std::vector<uint32_t> record;
  std::vector<uint8_t> saved_after_a_load;
  {
    Rig rig(kind());
    ASSERT_EQ(rig.exports.load_config(rig.config.path().c_str()), 0);
    record = rig.record();
    record.at(max_finger_word) = 3;
    ASSERT_EQ(set_config(rig, record), 0);
    saved_after_a_load = file_of(rig);
  }

  Rig rig(kind());
  EXPECT_EQ(set_config(rig, record), 0);
  EXPECT_TRUE(file_of(rig) == saved_after_a_load);
}

TEST_P(Configuration, ALoadThatFailsSaysWhyAndKeepsTheRecord) {
  Rig rig(kind());
  rig.start();
  const std::vector<uint32_t> record = rig.record();
  for (const auto& [path, reason] :
       {std::pair<std::string, std::string>{"absent.cfg", "can't load 'absent.cfg'"},
        {std::string(255, 'x'), "can't load '" + std::string(255, 'x') + "'"},
        {std::string(256, 'x'), "configuration filename too long!"}}) {
    EXPECT_EQ(rig.exports.load_config(path.c_str()), 1);
    EXPECT_THAT(rig.errors(), IsSupersetOf({reason, {"Failed to parse tessell cfg file"}}));
    rig.take_lines();
  }
  EXPECT_TRUE(rig.record() == record);
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Configuration, OnlyASaveThatSucceedsIsReported) {
  Rig rig(kind());
  rig.start();
  const std::string obstacle = platform::staging_path(rig.config.path());

  std::filesystem::create_directory(obstacle);
  EXPECT_EQ(set_config(rig, rig.record()), -1);
  std::filesystem::remove(obstacle);
  EXPECT_THAT(rig.errors(), ElementsAre(StartsWith("cannot create config file: ")));
  EXPECT_THAT(rig.take_reports(), IsEmpty());
  EXPECT_TRUE(file_of(rig) == rig.config.file());

  EXPECT_EQ(set_config(rig, rig.record()), 0);
  EXPECT_THAT(rig.take_reports(), ElementsAre(ElementsAre(report::config_status, 1, 0x1F10)));
}

using FrequencyFallback = Configuration;
VEXA_TEST_ENGINES(FrequencyFallback, tessell2, tessell4);

// A default scan frequency that no configuration has gives way to the first configured one. Only
// the VX3330 engine takes that one as its default, and so records it.
TEST_P(FrequencyFallback, ADefaultThatNoConfigurationHasGivesWayToTheFirst) {
  const int first = test_config(kind()).get("freq[0].frequency");
  std::vector<uint32_t> named_record;
  {
    Rig rig(kind(), test_config(kind()).set("DefaultScanFrequency", first));
    rig.start();
    named_record = rig.record();
  }

  Rig rig(kind(), test_config(kind()).set("DefaultScanFrequency", first + 7));
  rig.start();
  EXPECT_THAT(rig.errors(), ElementsAre(StartsWith("couldn't find default scan freq")));
  EXPECT_NEAR(rig.chip.frequency(), first, 2);
  EXPECT_THAT(rig.ask(command::get_frequency),
              ElementsAre(ElementsAre(report::frequency, 1, first)));
  EXPECT_EQ(rig.record() == named_record, kind().chip == standin::ChipKind::vx3330);
  EXPECT_TRUE(finds_a_finger(rig));
}

using BinaryConfiguration = Configuration;
VEXA_TEST_ENGINES(BinaryConfiguration, tessell4);

// The stand-in assembles the file from its own table of places, so this also holds the engine to
// them.
TEST_P(BinaryConfiguration, AnUnchangedImportRewritesOnlyWhatTheEngineOwns) {
  constexpr size_t word138_at = 138;
  auto config = test_config(kind()).set("Word136", 0x1234).set("Word138", 0x5678);
  // Each behind bytes that hold no setting.
  config.set("FramesApplied4_ThMov0", 0x0304)
      .set("freq[0].mutual_gsel", 0x0607)
      .set("freq[0].sf_shift", 0x55);
  Rig rig(kind(), config);
  ASSERT_EQ(rig.exports.load_config(rig.config.path().c_str()), 0);
  const std::vector<uint32_t> record = rig.record();
  EXPECT_EQ(record.at(65), 0x0304u);
  EXPECT_EQ(record.at(164 + 62), 0x0607u);
  EXPECT_EQ(record.at(164 + 728), 0x55u);
  ASSERT_EQ(set_config(rig, record), 0);

  std::vector<uint8_t> expected = rig.config.file();
  expected.at(word138_at) = expected.at(word138_at + 1) = 0;
  EXPECT_TRUE(file_of(rig) == expected);
}

TEST_P(BinaryConfiguration, ASaveHoldsTheRangesThatTheLastBlobLayIn) {
  constexpr size_t first_peak_flag = 412 + 120;
  constexpr size_t class_bytes = 160;
  Rig rig(kind());
  rig.start();
  rig.ask(command::set_water_rejection, {1});
  rig.panel.place({standin::finger(8, 5)});
  rig.step(5);
  ASSERT_EQ(set_config(rig, rig.record()), 0);

  const std::vector<uint8_t> file = file_of(rig);
  EXPECT_EQ(file.at(first_peak_flag), 0);                    // too high for a hover
  EXPECT_EQ(file.at(first_peak_flag + 2 * class_bytes), 1);  // right for a finger
}

}  // namespace
}  // namespace vexa::test
