// What the largest frame costs on its way from the board to an engine, the stand-in's share
// included.
#include "bench/harness.h"
#include "bench/probed_bridge.h"

int main(int argc, char** argv) {
  using namespace vexa::bench;
  const auto run = [] {
    int frames = 0;
    ProbedBridge rig([&] { ++frames; });
    const auto play = [&](int) {
      rig.board.send_packet(rig.frame);
      rig.board.wait_until_read();
    };
    play(0);  // the buffers grow to size
    measure(play);
    return frames == 1 + measured_frames;
  };
  return run_cases(argc, argv, {{"Bridge 52x36", ProbedBridge::nodes, 0, "", run}});
}
