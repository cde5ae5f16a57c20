// Finds the ways in which a frame can be read as touches.
#pragma once

#include <cstdint>
#include <span>

#include "ZNR50H/detection/candidates.h"
#include "ZNR50H/detection/classifier.h"
#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/segmentation.h"
#include "common/fixed_list.h"

namespace vexa::touch {

// A region whose peak is too low for a touch, such as a stylus makes.
struct WeakPeak {
  int level;  // the lowest at which it is still a region of its own
  int region;
};

struct DetectionState {
  SegmentationModule segmentation;
  CandidateList candidates;  // each has at least one selected region
  FixedList<WeakPeak, 4> weak_peaks;
  bool oversized_region = false;
};

struct DetectionFrame {
  std::span<const int16_t> delta;
  int32_t maximum;  // 1/16 count
  int noise_level;
  bool wet;
  bool after_jump;
  int32_t chosen_threshold;  // the resolver's last choice, or 0
};

void detect_touches(DetectionState& state, RegionShapeClassifier& classifier,
                    const ProcessorConfig& config, const DetectionFrame& frame);

// A flag that follows its input only when that has differed for more than so many frames.
struct DebounceFlag {
  int off_frames;
  int on_frames;
  int counter = 0;
  bool state = false;
};

bool debounce_flag(DebounceFlag& debounced, bool input);

}  // namespace vexa::touch
