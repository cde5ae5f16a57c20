#pragma once

#include "ZNR50H/conditioning/conditioner.h"

namespace vexa::touch {

// The second half of conditioning, on the normalised delta: tracks and checks the baseline, filters
// over time, and deals with water and palms. Any of these can keep the frame from detection.
StageRecord baseline_delta_stage(Conditioner& conditioner, SearchInput& measured);

}  // namespace vexa::touch
