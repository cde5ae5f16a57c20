// The ellipse of each touch, from the moments of its region.
#pragma once

#include <array>
#include <optional>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/regions.h"
#include "ZNR50H/output/report_tables.h"

namespace vexa::touch {

// The filtered moments, by id.
using ShapeState = std::array<std::optional<RegionMoments>, id_count>;

// Runs while each report still has a single point.
void estimate_touch_shape(ShapeState& state, const ProcessorConfig& config,
                          const SegmentationModule& segmentation, const TouchTable& table,
                          int noise_level, ReportTables& reports);

}  // namespace vexa::touch
