#pragma once

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

// Removes the noise that a whole row or column shares, as the median of its untouched nodes. High
// sensitivity halves the windows that say which nodes those are.
void common_mode_filter(Image delta, const CommonModeConfig& config, bool high_sensitivity,
                        Samples scratch);

}  // namespace vexa::touch
