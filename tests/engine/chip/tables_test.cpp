// The tables that are the same in every generation.
#include <numeric>

#include "Tessell2/chip/drive_codes.h"
#include "Tessell2/chip/normalisation.h"
#include "tests/engine/chip/driver_fixture.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

TEST(DecodeBase, IsExact) {
  EXPECT_EQ(decode_base_block(10),
            (DecodeBaseBlock{-6703, 744, -3724, -14150, 5213, 6702, -745, 3723, -18619, -5214}));
  EXPECT_EQ(decode_base_block(11),
            (DecodeBaseBlock{0, -10923, 0, 0, 0, -10923, -10923, -10923, 0, -10923, -10923}));
  int sum = 0;
  for (int m = min_code_length; m <= max_code_length; ++m) {
    const DecodeBaseBlock block = decode_base_block(m);
    sum = std::accumulate(block.begin(), block.end(), sum);
  }
  EXPECT_EQ(sum, -1070794);
}

TEST(PhaseTable, RotatesAndScalesEachByteByItself) {
  struct Case {
    int16_t a, gain_a, b, gain_b;
    int step;
    uint16_t word;
  };
  constexpr Case cases[] = {
      {0, 256, 32, 256, 0, 195 << 8 | 195}, {-32, 255, 0, 256, 27, 248 << 8 | 247},
      {0, 255, 0, 0, 11, 128 << 8 | 8},     {-16, 256, 0, 256, 16, 60 << 8 | 195},
      {3, 256, -1, 256, 0, 173 << 8 | 240},
  };
  PhaseTable table{};
  for (const Case& c : cases) {
    EXPECT_EQ(build_phase_table(table, c.a, c.gain_a, c.b, c.gain_b), 0);
    EXPECT_EQ(table[c.step], c.word) << c.a << ", " << c.b;
  }
  const PhaseTable last = table;
  EXPECT_EQ(build_phase_table(table, 33, 255, 0, 255), -1);
  EXPECT_EQ(build_phase_table(table, 0, 255, -33, 255), -2);
  EXPECT_EQ(table, last);
}

TEST_F(Driver, RegionsCoverThePanelWithTheSidesRelativeToTheInterior) {
  panel.freq_config[0].nine_region_gain = {128, 256, 0xFFC0, 3, 4, 5, 6, 7, 8};
  configure();
  EXPECT_THAT(
      chip.layout.region_gains,
      ElementsAre(FieldsAre(4, 128, 32, 1), FieldsAre(4, 512, 8, 4), FieldsAre(7, -128, 8, 4),
                  FieldsAre(1, 3, 2, 1), FieldsAre(37, 4, 2, 1), FieldsAre(0, 5, 1, 1),
                  FieldsAre(3, 6, 1, 1), FieldsAre(36, 7, 1, 1), FieldsAre(39, 8, 1, 1)));
}

TEST_F(Driver, NormalisationBringsPeaksToTheTargetAndAveragesTheRegions) {
  auto& peaks = panel.freq_config[0].signal_peaks;
  peaks[0] = 0;
  peaks[3] = 3000;
  peaks[4] = 250;
  peaks[37] = 1000;
  peaks[39] = -1000;
  configure();
  build_normalisation_table(chip.layout, panel.freq_config[0]);

  EXPECT_EQ(chip.layout.pixel_gain_table[4], 1024);
  std::vector<int> gains;
  for (const RegionGainRecord& region : chip.layout.region_gains) gains.push_back(region.gain);
  EXPECT_THAT(gains, ElementsAre(16 * 512 / 27, 576, 512, 512, 384, 256, 85, 512, -256));
}

}  // namespace
}  // namespace vexa::engine
