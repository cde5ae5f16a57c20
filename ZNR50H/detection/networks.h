// The classifier's second method: a gate network that recognises a single touch, and a network that
// counts the touches of what the gate lets through.
#pragma once

#include <array>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/region_image.h"

namespace vexa::touch {

// A region's image with a norm of 1, in the upper left corner of a square matrix.
using NetworkInput = std::array<float, max_network_inputs>;
NetworkInput network_input(const RegionImage& image);

bool networks_are_valid(const ClassifierConfig& config);

ClassValues network_probabilities(const ClassifierConfig& config, const NetworkInput& input);

}  // namespace vexa::touch
