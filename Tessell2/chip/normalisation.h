// The gains that even out the panel's response: one for each pixel, or one for each of nine
// regions.
#pragma once

#include "Tessell2/chip/frame_layout.h"
#include "Tessell2/config/settings.h"

namespace vexa::engine {

// Lays the regions over the panel, with the configured gains. That of the interior is not 0.
void build_region_gains(FrameLayout& layout, const FrequencyConfiguration& config);

// Gives each pixel the gain that brings its signal peak to the target, and each region their mean.
void build_normalisation_table(FrameLayout& layout, const FrequencyConfiguration& config);

}  // namespace vexa::engine
