// Recognises a region from frame to frame, so that its template scores can settle.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/region_image.h"
#include "ZNR50H/detection/segmentation.h"

namespace vexa::touch {

inline constexpr int max_classified_regions = 20;

struct RegionFeatures {
  float mean_row;  // on the panel, weighted by the signal
  float mean_column;
  int peak_count;
  int height;
  int width;
  int node_count;
  int32_t maximum;
};

RegionFeatures region_profile_features(const RegionImage& image, const NodeBox& box);

struct ClassifiedRegion {
  enum class State { free, known, seen_this_frame };

  State state;
  RegionFeatures features;
  ClassValues scores;
  int frames_seen;
};

using ClassHistory = std::array<ClassifiedRegion, max_classified_regions>;

// The entry that these features continue, brought up to date; or null.
ClassifiedRegion* match_classified(ClassHistory& history, const ClassifierConfig& config,
                                   const RegionFeatures& features);

// Null if the history is full.
ClassifiedRegion* add_classified(ClassHistory& history, const RegionFeatures& features);

// Forgets the regions that this frame did not hold.
void end_history_frame(ClassHistory& history);

}  // namespace vexa::touch
