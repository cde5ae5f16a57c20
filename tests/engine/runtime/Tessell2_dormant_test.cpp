#include "tests/engine/runtime/open_engine.h"

namespace vexa::engine {
namespace {

struct Tessell2 : OpenEngine {
  Tessell2() : OpenEngine(standin::ChipKind::vx3330) {}

  void handle(RecordType type) { handle_record(*engine, {static_cast<uint16_t>(type)}); }
};

TEST_F(Tessell2, AFrequencyScanEndsInAHopToTheQuietFrequency) {
  panel.set_conditions({.interference = {{1500, 300, 600}, {3300, 300, 600}}});
  enter_state(engine->machine, EngineState::frequency_scan);
  step(1 + 3);
  // The hop would wait for the touches that this much noise makes to lift.
  panel.set_conditions({});
  step(2);
  EXPECT_EQ(engine->machine.state, EngineState::active);
  EXPECT_NEAR(chip.frequency(), 2400, 2);
  EXPECT_THAT(lines, testing::IsEmpty());
}

TEST_F(Tessell2, SensitivityAndResumeRecordsReachTheirOperations) {
  constexpr uint16_t cycle_length = 0x6034;
  handle(RecordType::high_sensitivity);
  EXPECT_EQ(chip.word(cycle_length), 32 * 32);
  handle(RecordType::normal_sensitivity);
  EXPECT_EQ(chip.word(cycle_length), 16 * 32);
  EXPECT_TRUE(chip.scanning());

  handle(RecordType::resume);
  EXPECT_THAT(lines, testing::ElementsAre("Error|Tessell: unexpected message 13||"));
}

TEST_F(Tessell2, ABringUpGetsPastARingThatFramesHaveFilled) {
  while (queue_chip_frame(engine->link.ring, 0, 0, {}) == 0) continue;
  run_init1(*engine);
  dispatch();
  EXPECT_THAT(lines, testing::Contains(testing::HasSubstr("init 1 failed (-1)")).Times(1));
  EXPECT_TRUE(engine->lifecycle.ready_event.wait(0));
}

}  // namespace
}  // namespace vexa::engine
