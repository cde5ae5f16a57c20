// Panels of every size and wiring. The chip encodes with the table that the engine wrote to it, so
// these fail unless the drive codes, the masks and the decode all agree.
#include <algorithm>

#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using standin::finger;

constexpr int frames_and_touches = 3;

using Panels = EngineTest;
VEXA_TEST_ENGINES(Panels, tessell, tessell2, tessell4);

// Five fingers are found, and every pixel of the frame shows what the panel measured.
void expect_true_picture(const EngineKind& kind, standin::Configuration config) {
  Rig rig(kind, config.set("TouchRptMode", frames_and_touches));
  rig.panel.set_conditions({.baseline_spread = 10});
  rig.start();
  std::vector<standin::Object> fingers;
  for (int i = 0; i < 5; ++i) {
    fingers.push_back(finger(i % 2 ? rig.panel.rows() - 3.2 : 1.9 + 0.1 * i, 1.7 + 3.4 * i));
  }
  EXPECT_TRUE(finds(rig, fingers));

  const std::vector<int16_t> pixels = pixels_of(only(report::frame, rig.take_reports()).at(0));
  rig.panel.place(fingers);
  const std::vector<double> signal = rig.panel.scan().signal;
  EXPECT_THAT(std::vector<double>(pixels.begin(), pixels.end()),
              testing::Pointwise(testing::DoubleNear(4), signal));
}

TEST_P(Panels, OfEveryHeightAreDecoded) {
  for (int rows = 10; rows <= kind().most_main_rows; ++rows) {
    SCOPED_TRACE(rows);
    expect_true_picture(kind(), test_config(kind()).set_panel(rows, 18));
  }
}

TEST_P(Panels, MayBeWiredInAnyOrder) {
  standin::Wiring wiring = standin::plain_wiring(kind().chip, 21, 18);
  std::ranges::reverse(wiring.drive);
  std::ranges::reverse(wiring.sense);
  std::swap(wiring.drive.front(), wiring.drive[20]);
  std::swap(wiring.sense.front(), wiring.sense[7]);
  expect_true_picture(kind(), test_config(kind()).set_panel(21, 18).set_wiring(wiring));
}

using SplitPanels = EngineTest;
VEXA_TEST_ENGINES(SplitPanels, tessell2, tessell4);

TEST_P(SplitPanels, MayUseEveryChannel) {
  const standin::RegisterMap& map = standin::register_map(kind().chip);
  const int rows = map.drive_channels;
  expect_true_picture(kind(), test_config(kind()).set_panel(rows, map.sense_channels, rows / 2));
}

}  // namespace
}  // namespace vexa::test
