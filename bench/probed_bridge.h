// The bridge alone: a board on one side, and on the other an engine that does nothing.
#pragma once

#include <vector>

#include "standins/board/board.h"
#include "tests/bridge/bridge_library.h"
#include "tests/bridge/probe.h"

namespace vexa::bench {

struct ProbedBridge {
  static constexpr int nodes = 52 * 36;

  // Connects, and has the bridge read a frame at a time. `on_frame` runs where the engine would.
  explicit ProbedBridge(std::function<void()> on_frame);

  std::vector<uint8_t> frame;
  ProbeListener listener;
  platform::Module engine{"Tessell4P.dll"};
  standin::Board board;
  test::BridgeLibrary bridge;
};

}  // namespace vexa::bench
