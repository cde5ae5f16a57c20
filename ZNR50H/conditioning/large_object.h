// Keeps a palm, or anything else of that size, from being reported.
#pragma once

#include <vector>

#include "ZNR50H/conditioning/labelling.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

enum class LargeObjectState {
  idle,
  suppressing,  // frames are dropped, so the touches stand still in case it goes again
  holding,      // the delta is zeroed, so the touches end
  releasing,    // it has gone, and the delta stays zeroed for a while
};

// Where big regions lay in the last three frames.
struct LargeObjectHistory {
  static constexpr int slots = 3;

  std::vector<uint8_t> marks;  // for each node, a bit for each slot
  int slot = 0;

  bool in_all_slots(int node) const { return marks[node] == (1 << slots) - 1; }
};

struct LargeObject {
  explicit LargeObject(int nodes) : history{std::vector<uint8_t>(nodes)} {}

  LargeObjectState state = LargeObjectState::idle;
  uint16_t entry_frame = 0;
  LargeObjectHistory history;
};

struct LargeObjectFrame {
  Image delta;
  uint16_t number;
  bool follows_baseline;
};

// False if the frame is to be dropped. A frame that is kept may have its delta zeroed.
bool detect_large_object(LargeObject& object, const LargeObjectConfig& config,
                         const LargeObjectFrame& frame, Labels& labels);

}  // namespace vexa::touch
