#pragma once

#include "ZNR50H/conditioning/image.h"

namespace vexa::touch {

// Whether the delta shows long stripes and little else, along its rows or its columns. That is
// noise on some lines, and no fault of the baseline.
bool detect_line_noise(ConstImage delta);

}  // namespace vexa::touch
