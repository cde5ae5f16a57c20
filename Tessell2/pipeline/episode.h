// A touch episode lasts from the first frame with something on the panel until the lift. Each of
// its frames goes through detection, tracking and debouncing, and ends in the touch report.
#pragma once

#include "Tessell2/pipeline/pipeline.h"

namespace vexa::engine {

// For a frame with something on the panel, and for one without.
void advance_episode(Pipeline& pipeline, const FrameLevels& levels);
void close_episode(Pipeline& pipeline);

}  // namespace vexa::engine
