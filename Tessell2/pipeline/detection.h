// Finds the touches in the filtered frame, which it wears down in doing so.
#pragma once

#include "Tessell2/pipeline/pipeline.h"

namespace vexa::engine {

FrameLevels measure_frame_levels(Pipeline& pipeline);

TouchList find_touches(Pipeline& pipeline, const FrameLevels& levels);

}  // namespace vexa::engine
