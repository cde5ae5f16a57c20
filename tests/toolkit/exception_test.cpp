// A host whose callbacks throw, on the libraries' own threads.
#include <atomic>

#include "tests/bridge/host.h"
#include "tests/engine/rig/engine_test.h"
#include "tests/touch/touch_fixture.h"

namespace vexa::test {
namespace {

// The exchange reads and clears the flag in one step, so each arming yields exactly one throw,
// even if callbacks overlap on two threads.
void throw_once(std::atomic<bool>& armed) {
  if (armed.exchange(false)) throw std::runtime_error("from the host");
}

TEST(EngineCallback, ThatThrowsIsLoggedAndTheEngineCanStartAgain) {
  std::atomic<bool> armed = false;
  Rig rig(tessell2);
  rig.on_report = [&](const Report&) { throw_once(armed); };
  rig.start();
  // Armed only after the start, so that the reports of the start itself pass and the throw falls
  // in a later one.
  armed = true;
  rig.send(command::get_version);
  rig.await_line("Tessell error: 0xE06D7363");

  rig.start();
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST(TouchCallback, ThatThrowsLeavesTheWorkerRunning) {
  // Armed before the start, so the first packet to reach the callback throws, and the run must
  // still deliver frame 2.
  std::atomic<bool> armed = true;
  TouchBench bench;
  bench.rig.on_packet = [&](Bytes) { throw_once(armed); };
  bench.start();
  EXPECT_EQ(bench.run().number, 2u);
  EXPECT_FALSE(armed);
}

class BridgeCallback : public BridgeTest {
 protected:
  std::atomic<bool> armed = false;
};

TEST_F(BridgeCallback, ThatThrowsLeavesTheBoardConnected) {
  in_callback = [this] { throw_once(armed); };
  start();
  armed = true;
  outcome_of(bytes("01 02 03 04"));
  EXPECT_FALSE(armed);
  EXPECT_EQ(outcome_of(bytes("05 06 07 08")), Lines{"data 05 06 07 08"});
}

}  // namespace
}  // namespace vexa::test
