#include "tests/engine/runtime/open_engine.h"

namespace vexa::engine {
namespace {

struct Tessell4 : OpenEngine {
  Tessell4() : OpenEngine(standin::ChipKind::nr50) {}
};

TEST_F(Tessell4, TheIdleTransitionLetsTheChipSleepUntilATouch) {
  enter_state(engine->machine, EngineState::transition);
  step(3);
  EXPECT_EQ(engine->machine.state, EngineState::idle);
  EXPECT_TRUE(chip.idle());

  panel.place({standin::finger(5, 5)});
  step(1);
  EXPECT_EQ(engine->machine.state, EngineState::active);
  EXPECT_FALSE(chip.idle());
}

}  // namespace
}  // namespace vexa::engine
