// The cases that take seconds of real time. All three engines share the code behind them.
#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

TEST(TimeOut, AMuteChipFailsInitAndTheReset) {
  Rig rig(tessell2);
  rig.chip.set_faults({.mute = true});
  EXPECT_EQ(rig.init(), -1);
  rig.await_line("Failed to initialize tessell");
  EXPECT_THAT(rig.errors(),
              testing::ElementsAre("failed to read from chip address[0x6000]: (-1)",
                                   testing::StartsWith("failed to receive (-1)"),
                                   "Un-recognized chip!", "Chip Initialization failed(-1)!",
                                   "Configuration load failed!", "Failed to initialize tessell"));

  EXPECT_THAT(only(report::config_status, rig.ask(command::reset)), testing::IsEmpty());
  EXPECT_EQ(rig.errors().back(), "Failed to reset!");

  rig.chip.set_faults({});
  rig.start();
  EXPECT_TRUE(finds_a_finger(rig));
}

}  // namespace
}  // namespace vexa::test
