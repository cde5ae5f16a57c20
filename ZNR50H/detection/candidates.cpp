/*
 * Finds the levels worth offering as the frame's touches. The walk goes down from the top level
 * and gathers neighbouring levels with the same regions into runs. When a run breaks, its lowest
 * level may become a candidate, depending on whether regions merge or appear below it. After the
 * last level the open run is closed and the longest run is added; if that brings no new candidate,
 * the level closest to the last chosen threshold may stand in. Selection carries the state of the
 * walk. A wet frame skips the walk.
 */
#include "ZNR50H/detection/candidates.h"

#include <cstdlib>
#include <optional>

#include "ZNR50H/detection/regions.h"

namespace vexa::touch {
namespace {

constexpr int max_run_regions = 50;
constexpr int min_established_length = 5;  // a shorter run lends its length to the next
constexpr int max_tight_pair_nodes = 18;

// The length and the start threshold may be inherited from a short run above, while the depth
// counts the run's own levels.
struct Run {
  int level;  // the lowest so far
  int length;
  int depth;
  int regions;
  int32_t start_threshold;
};

// The walk from the top level down.
struct Selection {
  SegmentationModule& segmentation;
  const SelectionLimits& limits;
  CandidateList& candidates;
  Run run;
  std::optional<Run> longest;
  int closest_level = top_level;  // to the chosen threshold
  int closest_depth = 1;

  const Level& at(int level) const { return segmentation.levels[level]; }
};

// A level without regions gives unreachable_signal.
int32_t min_region_peak(SegmentationModule& segmentation, int level) {
  int32_t peak = unreachable_signal;
  for (const RegionStats& region : region_statistics(segmentation, level)) {
    peak = std::min(peak, region.peak);
  }
  return peak;
}

LevelCandidate candidate_of(SegmentationModule& segmentation, const Run& run, uint16_t flags) {
  return {run.level, segmentation.levels[run.level].threshold, run.length, run.depth,
          flags,     min_region_peak(segmentation, run.level)};
}

// False if the list did not grow: it was full, or held the level already and took only the flags.
bool add_candidate(CandidateList& candidates, const LevelCandidate& candidate) {
  LevelCandidate* const known =
      candidates.find_if([&](const LevelCandidate& one) { return one.level == candidate.level; });
  // The first entry for a level keeps its lengths, threshold and peak; a later one adds no more
  // than its reasons.
  if (!known) return candidates.push(candidate);
  known->flags |= candidate.flags;
  return false;
}

void add_run(Selection& selection, uint16_t flags) {
  add_candidate(selection.candidates, candidate_of(selection.segmentation, selection.run, flags));
}

// The top level always reaches the touch threshold.
int first_level_reaching(const SegmentationModule& segmentation, int level, int32_t threshold) {
  while (level < top_level && segmentation.levels[level].threshold < threshold) ++level;
  return level;
}

// What the classifier has said holds only where the regions are those of the reference level.
int lowest_level(const SegmentationModule& segmentation, const SelectionLimits& limits) {
  const int lowest = first_level_reaching(segmentation, 0, limits.touch_threshold);
  if (!limits.classified) return lowest;
  const int judged = segmentation.levels[segmentation.reference_level].region_count;
  for (int level = 0; level < segmentation.reference_level; ++level) {
    // The scan goes upwards, so the first match is the lowest. With 3 regions at the reference
    // level and counts of 5, 4 and 3 at levels 0, 1 and 2, the walk ends at level 2, or higher if
    // the touch threshold demands it. Without a match the touch threshold alone sets the end.
    if (segmentation.levels[level].region_count == judged) return std::max(lowest, level);
  }
  return lowest;
}

// In units of 16, with each region rounded down before the sum: masses of 31 and 31 give 2, not 3.
int64_t coarse_mass(SegmentationModule& segmentation, int level) {
  int64_t mass = 0;
  for (const RegionStats& region : region_statistics(segmentation, level)) mass += region.mass >> 4;
  return mass;
}

bool mass_holds_at_lowest_level(SegmentationModule& segmentation) {
  const int64_t above = coarse_mass(segmentation, 1);
  return (above - coarse_mass(segmentation, 0)) * 2 <= 3 * above;
}

// The level has as many regions as the run, and none of them began below the run's start.
bool run_continues(const Selection& selection, int level) {
  const int regions = selection.at(level).region_count;
  // An equal count is not enough, as one merge and one new region cancel out. If the run began at
  // threshold 400 and the weakest region here peaks at 350, that region is new and the run ends.
  return regions <= max_run_regions && regions == selection.run.regions &&
         selection.run.start_threshold < min_region_peak(selection.segmentation, level) &&
         (level > 0 || mass_holds_at_lowest_level(selection.segmentation));
}

// Small regions with a deep valley between them are separate touches, however short their run.
bool tight_touches_merge(const Selection& selection, int level) {
  const SelectionLimits& limits = selection.limits;
  const auto regions = region_statistics(selection.segmentation, level);
  const bool all_small = std::all_of(regions.begin(), regions.end(), [](const RegionStats& region) {
    return region.node_count <= max_tight_pair_nodes;
  });
  // The run's lowest level is the one above the level that broke it, so the valley is measured
  // there, from its threshold up to the weakest peak.
  const int32_t min_peak = min_region_peak(selection.segmentation, level + 1);
  const int32_t valley = min_peak - selection.at(level + 1).threshold;
  // With a reference threshold of 300 and a touch threshold of 200, the valley must be deeper than
  // 666: a weakest peak of 1000 over a threshold of 300 gives 700, and 2100 > 2000.
  return limits.reference_threshold < min_peak && all_small &&
         valley * 3 > (2 * limits.reference_threshold - limits.touch_threshold) * 5;
}

// Offers the run that `level` has broken. True if the next run is to carry its length on.
bool offer_broken_run(Selection& selection, int level) {
  const Run& run = selection.run;
  const Level& below = selection.at(level);
  // Fewer regions below means that some have merged. This is the one case in which a run can lend
  // its length.
  if (below.region_count < run.regions) {
    add_run(selection, candidate_flag::regions_merge);
    return run.length < min_established_length && !tight_touches_merge(selection, level);
  }
  if (below.region_count == run.regions) {
    add_run(selection, candidate_flag::regions_merge | candidate_flag::region_appears);
  } else if (below.threshold < selection.limits.reference_threshold) {
    add_run(selection, candidate_flag::region_appears);
  }
  return false;
}

void note_longest_run(Selection& selection) {
  // A tie keeps the earlier run, which lies higher.
  if (!selection.longest || selection.run.length > selection.longest->length) {
    selection.longest = selection.run;
  }
}

void start_next_run(Selection& selection, int level) {
  bool carried = false;
  if (selection.run.regions < max_run_regions) {
    carried = offer_broken_run(selection, level);
    note_longest_run(selection);
  }
  const Run closed = selection.run;
  // A carried run of 3 levels that began at threshold 400 gives the next one a length of 4 and a
  // start of 400, but a depth of 1.
  selection.run = {level, carried ? closed.length + 1 : 1, 1, selection.at(level).region_count,
                   carried ? closed.start_threshold : selection.at(level).threshold};
}

void close_last_run(Selection& selection) {
  const Run& run = selection.run;
  if (run.regions >= max_run_regions) return;
  // A run of several levels is offered as it stands. One of a single level is judged against the
  // level under the walk, as if that had broken it; there is no next run, so the answer about
  // carrying is dropped.
  if (run.depth > 1) {
    LevelCandidate candidate =
        candidate_of(selection.segmentation, run, candidate_flag::reaches_lowest);
    candidate.threshold = selection.at(0).threshold;
    add_candidate(selection.candidates, candidate);
  } else if (run.level > 0) {
    offer_broken_run(selection, run.level - 1);
  }
  note_longest_run(selection);
}

void descend_to(Selection& selection, int level) {
  Run& run = selection.run;
  if (run_continues(selection, level)) {
    run.level = level;
    ++run.length;
    ++run.depth;
  } else {
    start_next_run(selection, level);
  }
  // The run is a reference into the selection, so the depth read below is that of the new run if
  // one has just started. At equal distance the higher level stays.
  const auto distance = [&](int from) {
    return std::abs(selection.at(from).threshold - selection.limits.chosen_threshold);
  };
  if (distance(level) < distance(selection.closest_level)) {
    selection.closest_level = level;
    selection.closest_depth = run.depth;
  }
}

// False also if the level was already listed and took just the flag, which lets the caller offer
// the closest level instead.
bool add_longest_run(Selection& selection) {
  if (!selection.longest) return false;
  LevelCandidate candidate =
      candidate_of(selection.segmentation, *selection.longest, candidate_flag::longest_run);
  candidate.min_peak_above = selection.longest->start_threshold;
  return add_candidate(selection.candidates, candidate);
}

void add_closest_level(Selection& selection) {
  // The depth serves as the length too, so nothing inherited from a shorter run counts here.
  const Run run{selection.closest_level, selection.closest_depth, selection.closest_depth};
  add_candidate(selection.candidates,
                candidate_of(selection.segmentation, run, candidate_flag::closest_to_chosen));
}

}  // namespace

void select_touch_candidates(SegmentationModule& segmentation, const SelectionLimits& limits,
                             CandidateList& candidates) {
  const Level& top = segmentation.levels[top_level];
  // The count is clipped to the limit of 50, and a run at the limit is neither offered nor noted
  // as the longest.
  const Run first{top_level, 1, 1, std::min(top.region_count, max_run_regions), top.threshold};
  Selection selection{segmentation, limits, candidates, first};

  const int lowest = lowest_level(segmentation, limits);
  for (int level = top_level - 1; level >= lowest; --level) descend_to(selection, level);
  close_last_run(selection);
  if (!add_longest_run(selection) && limits.chosen_threshold != 0) add_closest_level(selection);
}

void select_wet_candidate(SegmentationModule& segmentation, int32_t touch_threshold,
                          CandidateList& candidates) {
  // No run is measured here, so the length and depth are fixed at 2. The search starts at the
  // reference level and rises only if its threshold is under the touch threshold.
  const Run run{
      .level = first_level_reaching(segmentation, segmentation.reference_level, touch_threshold),
      .length = 2,
      .depth = 2};
  candidates.push(candidate_of(segmentation, run, candidate_flag::regions_merge));
}

}  // namespace vexa::touch
