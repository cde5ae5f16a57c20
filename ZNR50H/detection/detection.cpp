/*
 * Turns one frame of signal into a list of candidate readings, each a level with the regions on it
 * that are strong enough to be touches. detect_touches fits the thresholds to noise, jumps and
 * moisture, leaves early if the frame is too weak, and segments it. Candidates then come from the
 * wet selection, or from the classifier and the normal selection together, and are filtered by
 * peak and mass. The steps share the segmentation in DetectionState, whose results are reset at
 * the start of a call, so an early return leaves them empty.
 */
#include "ZNR50H/detection/detection.h"

#include "ZNR50H/detection/noise_level.h"
#include "ZNR50H/detection/regions.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int32_t jump_margin = to_signal(50);
constexpr float noisy_factor = 2.0f;  // on the peak thresholds
constexpr float harsh_factor = 2.4f;
// Both this and the span limit must be exceeded: a full 7 by 7 region has 49 nodes but is still
// not oversized.
constexpr int max_touch_nodes = 37;
constexpr int max_touch_span = 7;  // rows or columns

// In 1/16 count, but for the mass.
struct FrameThresholds {
  // The lowest cut for segmentation. Noise, jumps and moisture leave it unchanged.
  int32_t touch;
  int32_t gate;  // a frame whose maximum is no higher is not looked at; 0 for none
  int32_t reference;
  int32_t peak;
  int32_t weak;
  int32_t mass;
};

float noise_factor(int noise_level) {
  // Harsh is tested first, so a level that counts as both harsh and noisy gets the larger factor.
  if (is_harsh(noise_level)) return harsh_factor;
  return is_noisy(noise_level) ? noisy_factor : 1.0f;
}

FrameThresholds scale_thresholds(const DetectionConfig& config, const DetectionFrame& frame) {
  const bool alternate = config.use_alternate_thresholds;
  const int32_t peak =
      to_signal(alternate ? config.alternate_peak_threshold : config.peak_threshold);
  const int32_t weak = to_signal(config.weak_peak_threshold);
  // With the weak peak search on, the gate drops to the weak threshold, or frames that hold only a
  // weak peak would be turned away before the search.
  const int32_t gate = config.weak_peak_search ? std::min(weak, peak) : peak;
  const auto scaled = [&](int32_t threshold) {
    return truncate32(static_cast<float>(threshold) * noise_factor(frame.noise_level));
  };

  FrameThresholds thresholds{
      .touch = to_signal(config.touch_threshold),
      .gate = gate,
      .reference = scaled(gate),
      .peak = scaled(peak),
      .weak = scaled(weak),
      .mass = alternate ? config.alternate_mass_threshold : config.mass_threshold};
  // The margin is added to the unscaled values, and the larger result wins, so noise and jump do
  // not pile up. For a peak threshold of 1600 (100 counts), a quiet frame after a jump uses 2400,
  // and a noisy one stays at 3200.
  if (frame.after_jump) {
    thresholds.reference = std::max(thresholds.reference, gate + jump_margin);
    thresholds.peak = std::max(thresholds.peak, peak + jump_margin);
  }
  // Moisture comes last and replaces what noise and jumps did to these three. The gate, touch and
  // weak thresholds keep their values.
  if (frame.wet) {
    thresholds.reference = thresholds.peak = to_signal(config.moisture_peak_threshold);
    thresholds.mass = config.moisture_mass_threshold;
  }
  return thresholds;
}

bool rises_above(const FrameThresholds& thresholds, int32_t maximum) {
  return maximum > thresholds.touch && (thresholds.gate == 0 || maximum > thresholds.gate);
}

// A large ungrounded object shows as a wide region with a hollow centre.
bool check_oversized_region(SegmentationModule& segmentation) {
  const auto regions = region_statistics(segmentation, segmentation.reference_level);
  for (int index = 0; index < std::ssize(regions); ++index) {
    const RegionStats& region = regions[index];
    // All four conditions must hold, and weak nodes are counted only for a region that passes the
    // size tests. An 8 by 8 box with 38 nodes and 2 weak ones qualifies; a 3 by 15 box does not,
    // whatever it holds.
    if (region.node_count > max_touch_nodes && region.box.width() > max_touch_span &&
        region.box.height() > max_touch_span && weak_node_count(segmentation, index) > 1) {
      return true;
    }
  }
  return false;
}

void record_weak_peak(DetectionState& state, const WeakPeak& peak) {
  // Region numbers differ from level to level, so a peak is recognised by the node it sits on.
  const auto node_of = [&](const WeakPeak& one) {
    return state.segmentation.levels[one.level].regions[one.region].peak_node.index;
  };
  WeakPeak* const higher_cut =
      state.weak_peaks.find_if([&](const WeakPeak& one) { return node_of(one) == node_of(peak); });
  if (higher_cut) {
    *higher_cut = peak;
  } else {
    state.weak_peaks.push(peak);
  }
}

void find_weak_peaks(DetectionState& state, const FrameThresholds& thresholds) {
  SegmentationModule& segmentation = state.segmentation;
  // The descent makes record_weak_peak overwrite a peak's entry with a lower level each time. Once
  // the peak merges into a higher neighbour, the merged region has the neighbour's peak node, and
  // the entry stays at the last level where the peak stood alone.
  for (int level = top_level; level >= 0; --level) {
    const int32_t cut = segmentation.levels[level].threshold;
    if (cut > thresholds.peak || cut <= thresholds.touch) continue;
    const auto regions = region_statistics(segmentation, level);
    for (int region = 0; region < std::ssize(regions); ++region) {
      const int32_t peak = regions[region].peak;
      if (peak >= thresholds.weak && peak <= thresholds.peak) {
        record_weak_peak(state, {level, region});
      }
    }
  }
  // Levels are selected only now, because the entries can still move down during the search.
  for (const WeakPeak& peak : state.weak_peaks) select_region_level(segmentation, peak.level);
}

// Makes room in a full selection for a region with this peak, unless it is the weakest itself.
void prune_candidates(LevelCandidate& candidate, std::span<const RegionStats> regions,
                      int32_t peak) {
  auto& selected = candidate.selected_regions;
  // The list must not be empty, as the result is dereferenced; the caller comes here only with a
  // full one.
  const auto weakest = std::min_element(selected.begin(), selected.end(), [&](int one, int other) {
    return regions[one].peak < regions[other].peak;
  });
  // On a tie the region already selected gives way. Among peaks 900, 700 and 800, a new 750 pushes
  // out the 700.
  if (regions[*weakest].peak <= peak) selected.erase(static_cast<int>(weakest - selected.begin()));
}

void select_regions(SegmentationModule& segmentation, const FrameThresholds& thresholds,
                    LevelCandidate& candidate) {
  select_region_level(segmentation, candidate.level);
  const auto regions = region_statistics(segmentation, candidate.level);
  for (int index = 0; index < std::ssize(regions); ++index) {
    const RegionStats& region = regions[index];
    // Both limits are strict: a region that only equals one of them is not selected.
    if (region.peak <= thresholds.peak || region.mass <= thresholds.mass) continue;
    if (candidate.selected_regions.full()) prune_candidates(candidate, regions, region.peak);
    candidate.selected_regions.push(low8(index));
  }
}

// A finger with under half the signal of another appears only below the longest run. Offered for
// its length alone, that run would win every frame and the finger would never be reported.
void drop_run_above_a_touch(SegmentationModule& segmentation, CandidateList& candidates) {
  if (candidates.empty()) return;
  // This refers into the list, so it must not be used once the erasing below has begun.
  const LevelCandidate& lowest =
      *std::min_element(candidates.begin(), candidates.end(),
                        [](const LevelCandidate& one, const LevelCandidate& other) {
                          return one.level < other.level;
                        });
  const auto regions = region_statistics(segmentation, lowest.level);
  int32_t lightest_peak = unreachable_signal;
  for (const int region : lowest.selected_regions) {
    lightest_peak = std::min(lightest_peak, regions[region].peak);
  }
  candidates.erase_if([&](const LevelCandidate& candidate) {
    // Only a candidate with no other flag is dropped. If the lightest touch peaks at 600, a
    // longest run cut at 800 would miss it and goes, but stays if it was also chosen for another
    // reason.
    return candidate.flags == candidate_flag::longest_run && candidate.threshold > lightest_peak;
  });
}

}  // namespace

void detect_touches(DetectionState& state, RegionShapeClassifier& classifier,
                    const ProcessorConfig& config, const DetectionFrame& frame) {
  SegmentationModule& segmentation = state.segmentation;
  state.candidates.clear();
  state.weak_peaks.clear();
  state.oversized_region = false;
  // Cleared here because a wet frame, or a classifier that is off, would otherwise leave the last
  // frame's verdict standing.
  classifier.verdict.recent = false;

  const FrameThresholds thresholds = scale_thresholds(config.detection, frame);
  if (!rises_above(thresholds, frame.maximum)) return;
  if (!run_segmentation(segmentation, frame.delta, thresholds.touch, frame.maximum)) return;

  if (frame.wet) {
    select_wet_candidate(segmentation, thresholds.touch, state.candidates);
  } else {
    // This must precede the limits, which tell the selection whether there is a recent verdict.
    run_classifier(classifier, config.classifier, segmentation);
    const SelectionLimits limits{thresholds.touch, thresholds.reference, frame.chosen_threshold,
                                 classifier.verdict.recent};
    select_touch_candidates(segmentation, limits, state.candidates);
  }

  // In harsh noise both extra checks are skipped, and their results stay as reset above.
  if (!is_harsh(frame.noise_level)) {
    state.oversized_region =
        config.detection.large_object_check && check_oversized_region(segmentation);
    if (config.detection.weak_peak_search && !frame.wet) find_weak_peaks(state, thresholds);
  }

  for (LevelCandidate& candidate : state.candidates) {
    select_regions(segmentation, thresholds, candidate);
  }
  // Empty candidates go first, since drop_run_above_a_touch takes its lightest peak from the
  // lowest candidate's regions. An empty one there would leave unreachable_signal, and no run
  // would be dropped.
  state.candidates.erase_if(
      [](const LevelCandidate& candidate) { return candidate.selected_regions.empty(); });
  drop_run_above_a_touch(segmentation, state.candidates);
}

bool debounce_flag(DebounceFlag& debounced, bool input) {
  if (input == debounced.state) {
    debounced.counter = 0;
  } else if (++debounced.counter > (input ? debounced.on_frames : debounced.off_frames)) {
    debounced.state = input;
    debounced.counter = 0;
  }
  return debounced.state;
}

}  // namespace vexa::touch
