// The levels at which the frame's regions are stable enough to be taken for its touches.
#pragma once

#include <cstdint>

#include "ZNR50H/detection/segmentation.h"
#include "common/fixed_list.h"

namespace vexa::touch {

inline constexpr int max_candidates = 10;
inline constexpr int max_table_touches = 20;

// Why a level is a candidate.
namespace candidate_flag {
inline constexpr uint16_t longest_run = 1;
inline constexpr uint16_t closest_to_chosen = 4;
inline constexpr uint16_t regions_merge = 8;
inline constexpr uint16_t region_appears = 16;
inline constexpr uint16_t reaches_lowest = 64;
}  // namespace candidate_flag

// A run is a range of levels that all hold the same regions. A candidate is a run's lowest level.
struct LevelCandidate {
  int level = 0;
  int32_t threshold = 0;
  int run_length = 0;  // in levels, with those of a short run that merged into it
  int run_depth = 0;   // without them
  uint16_t flags = 0;
  int32_t min_peak_above = 0;  // of its weakest region, which stands above the threshold
  FixedList<uint8_t, max_table_touches> selected_regions;
};

using CandidateList = FixedList<LevelCandidate, max_candidates>;

struct SelectionLimits {
  int32_t touch_threshold;
  int32_t reference_threshold;  // a region that appears below it is too weak to be a touch
  int32_t chosen_threshold;     // the resolver's last choice, or 0
  bool classified;              // the classifier has judged the reference level
};

void select_touch_candidates(SegmentationModule& segmentation, const SelectionLimits& limits,
                             CandidateList& candidates);

// Water makes the upper levels meaningless, so a wet frame has a single candidate.
void select_wet_candidate(SegmentationModule& segmentation, int32_t touch_threshold,
                          CandidateList& candidates);

}  // namespace vexa::touch
