#include <functional>

#include "Tessell2/machine/test_frames.h"
#include "tests/engine/chip/driver_fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Driver, KnowsOnlyItsOwnChips) {
  for (const uint16_t id : variant::chip_ids) {
    chip_answer = id;
    configure();
    EXPECT_EQ(chip.chip_id, id);
  }
  ++chip_answer;
  EXPECT_EQ(configure_chip(chip), -1);
  EXPECT_EQ(chip.chip_id, 0);
  EXPECT_THAT(lines, ElementsAre("Un-recognized chip!"));

  chip_answer = 0xFFFF;  // an empty bus, so that the read fails
  EXPECT_EQ(configure_chip(chip), -1);
  EXPECT_EQ(chip.chip_id, 0);
}

TEST_F(Driver, RefusesSettingsThatCannotWorkAndKeepsItsLayout) {
  struct Case {
    std::function<void()> spoil;
    const char* error;
  };
  const Case cases[] = {
      {[&] { panel.config_count = 8; }, "Invalid frequency config count!"},
      {[&] { panel.config_count = 0; }, "couldn't find default scan freq"},
      {[&] { panel.row_array.back() = max_rows; }, "Invalid Channel Mapping!"},
      {[&] { panel.col_array.back() = max_cols; }, "Invalid Channel Mapping!"},
      {[&] { panel.row = 9; }, "Invalid row (9)"},
      {[&] { panel.row = max_rows + 1; }, "Invalid row ("},
      {[&] { panel.col = 2; }, "Invalid col (2)"},
      {[&] { panel.col = max_cols + 1; }, "Invalid col ("},
      {[&] { panel.split_count = 200; }, "split_count"},
      {[&] { panel.freq_config[0].nine_region_gain[0] = 0; }, "nine_region_gain"},
      {[&] { panel.freq_config[0].mutual_cycle = 0x100; }, "mutual_cycle"},
  };
  const auto sound = std::make_unique<ChipConfiguration>(panel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    panel = *sound;
    lines.clear();
    c.spoil();
    EXPECT_EQ(configure_chip(chip), -1);
    EXPECT_THAT(lines.at(0), HasSubstr(c.error));
    EXPECT_EQ(chip.layout.rows, 0);
  }
}

// The chip never gets the change, so the next bring-up must program the configuration in use.
TEST_F(Driver, AChangeOfConfigurationThatCannotBeSentLeavesTheOneInUse) {
  configure();
  ASSERT_EQ(finish_init(chip, false), 0);
  const auto dco_control = chip.dco_control;
  panel.freq_config[2].mutual_cycle = 0;
  chip.layout.pixel_gain_table.fill(1000);
  for (const auto change : {setup_gain_scan, frequency_hop}) {
    chip.current_freq_config_index = 2;
    EXPECT_EQ(change(chip), -1);
    EXPECT_EQ(chip.current_freq_config, &panel.freq_config[0]);
    EXPECT_EQ(chip.current_freq_config_index, 0);
    EXPECT_EQ(chip.layout.scan_frequency, 3000);
    EXPECT_EQ(chip.dco_control, dco_control);
  }
  EXPECT_THAT(lines, ElementsAre("failed to add message (-1)", "failed to add message (-1)"));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(chip.layout.pixel_gain_table.back(), 1000);  // unity only once the chip has it
}

TEST_F(Driver, IndexMapsCountTheChannelsInUse) {
  panel.row_array = {255, 3, 255, 0, 1, 2};
  std::fill(panel.row_array.begin() + 6, panel.row_array.end(), unused_channel);
  build_channel_index_maps(chip.layout, panel);
  EXPECT_EQ(chip.layout.row_index_map, (RowMap{1, 2, 3, 0}));
}

// The board sends one row for each drive channel in use, in the order of the channels. A panel row
// that two channels serve takes the later one's row, and shows once in the compact frame; a row
// that no channel serves leaves no gap there.
TEST_F(Driver, DriveTestRowsLandInTheirPanelRowsAndCompactInRowOrder) {
  std::fill(panel.row_array.begin(), panel.row_array.end(), unused_channel);
  panel.row_array[0] = 3;
  panel.row_array[2] = 0;
  panel.row_array[4] = 3;
  chip.layout.rows = 4;
  chip.layout.cols = 2;
  ASSERT_EQ(test_frame_length(chip, TestKind::drive), 6u);

  const std::array<int16_t, 6> raw{1, -1, 2, -2, 3, -3};
  TestFrame frame;
  frame.fill(99);
  read_test_frame(chip, TestKind::drive, raw, frame);
  EXPECT_THAT(Samples(frame).first(8), ElementsAre(2, -2, 0, 0, 0, 0, 3, -3));
  EXPECT_THAT(Samples(compact_test_frame(chip, frame)).first(8),
              ElementsAre(2, -2, 3, -3, 0, 0, 0, 0));
}

}  // namespace
}  // namespace vexa::engine
