// The classifier's first method: a region's distance from the nearest template of each class.
#pragma once

#include <optional>

#include "ZNR50H/detection/fourier_resample.h"
#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/region_image.h"

namespace vexa::touch {

bool templates_are_valid(const ClassifierConfig& config);

// Log-probabilities: the lowest float for a class that has no template or is not scored. Nothing
// for an image that cannot be resampled.
std::optional<ClassValues> match_templates(const ClassifierConfig& config, const DftTables& tables,
                                           const RegionImage& image, bool score_one_touch);

}  // namespace vexa::touch
