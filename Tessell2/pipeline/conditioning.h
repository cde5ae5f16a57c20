// Corrections for what the sensor and its wiring do to a frame.
#pragma once

#include "Tessell2/chip/frame_layout.h"
#include "Tessell2/pipeline/samples.h"

namespace vexa::engine {

// Zeroes the pixels that a discharge has driven above the threshold. A threshold of 0 is none.
void suppress_esd_pixels(MutableSamples pixels, int16_t esd_pixel_thd);

// Evens out the pixels' sensitivity, as GainConfig says: 0 pixel by pixel, 1 region by region,
// otherwise not at all. The reference row always gets the gain of the interior.
void normalise_frame(Frame& frame, const FrameLayout& layout, uint16_t gain_config);

// The sense lines are split between columns 11 and 12, and a strong touch on one side shows in the
// first column of the other.
void correct_split_crosstalk(PixelGrid grid);

}  // namespace vexa::engine
