// Tells water by the shape of its blobs, and takes it out of the frame.
#pragma once

#include <optional>

#include "Tessell2/pipeline/blobs.h"
#include "Tessell2/pipeline/class_table.h"

namespace vexa::engine {

FeatureVector compute_blob_features(const Blob& blob, PixelGrid grid);

// Zeroes the pixels nearer to 0 than the threshold. If what is left holds water, only the tips of
// firm touches are kept, all over the panel. `flags` become those of the last blob, if there is
// one.
void reject_water_and_large_objects(BlobTables& tables, PixelGrid grid, int16_t threshold,
                                    const ClassTable& classes, std::optional<MatchFlags>& flags);

}  // namespace vexa::engine
